# Turns the translation catalogues (gettext .po files: Russian msgid, the translation in
# msgstr, the message's identity in msgctxt) into C++: the languages, an enum of identities and
# a table of texts. A CMake script rather than a program so that a cross build for Windows
# needs nothing that runs on the build machine but CMake itself, and the programs need no
# gettext runtime.
#
#   cmake -DCATALOGUES="po/en.po;po/de.po" -DSOURCE_LANGUAGE=Russian -DSOURCE_LANGUAGE_CODE=ru
#         -DLANGUAGES_HEADER=catalogue_languages.h -DHEADER=message_id.h -DSOURCE=catalogue_table.cpp
#         -P this file
#
# Each catalogue names its language in its header: "Language: de" (the file's name, de.po)
# and "X-Language-Name: German" (the name in the code: Language::German). The first catalogue
# decides which messages exist; every other one lists the same identities with the same msgid.
# The .po escapes (\n, \", \\) are C++ escapes too, so the texts are copied as written.
cmake_minimum_required(VERSION 3.25)

# CMake lists split on ';' and treat square brackets specially: hide both, restore on output.
string(ASCII 1 semicolon)
string(ASCII 2 open_bracket)
string(ASCII 3 close_bracket)

function(restore text out)
  string(REPLACE "${semicolon}" ";" text "${text}")
  string(REPLACE "${open_bracket}" "[" text "${text}")
  string(REPLACE "${close_bracket}" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A text as one C++ string literal, however its lines were wrapped, for comparing.
function(unwrapped text out)
  string(REGEX REPLACE "\"\n     \"" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(identities "")
set(codes "${SOURCE_LANGUAGE_CODE}")
set(names "${SOURCE_LANGUAGE}")

macro(fail problem)
  message(FATAL_ERROR "${catalogue}:${line_number}: ${problem}")
endmacro()

macro(finish_header)
  if(NOT translation MATCHES "\"Language: ([A-Za-z_]+)\\\\n\"")
    fail("the header names no language (\"Language: de\\n\")")
  endif()
  set(code "${CMAKE_MATCH_1}")
  get_filename_component(file_code "${catalogue}" NAME_WE)
  if(NOT code STREQUAL file_code)
    fail("the header's language ${code} is not the file's name")
  endif()
  if(NOT translation MATCHES "\"X-Language-Name: ([A-Z][A-Za-z]*)\\\\n\"")
    fail("the header has no \"X-Language-Name: German\\n\" (the language's name in the code)")
  endif()
  set(name "${CMAKE_MATCH_1}")
  if(code IN_LIST codes OR name IN_LIST names)
    fail("language ${code} (${name}) appears twice")
  endif()
  list(APPEND codes "${code}")
  list(APPEND names "${name}")
endmacro()

macro(finish_message)
  if(context STREQUAL "")
    fail("the entry has no msgctxt (its identity)")
  endif()
  if(NOT context MATCHES "^[A-Z][A-Za-z0-9]*$")
    fail("identity \"${context}\" is no PascalCase name")
  endif()
  if(context IN_LIST seen)
    fail("identity ${context} appears twice")
  endif()
  list(APPEND seen "${context}")
  if(first_catalogue)
    list(APPEND identities "${context}")
    set(source_${context} "${source}")
  elseif(NOT context IN_LIST identities)
    fail("identity ${context} is not in ${first_catalogue_path}")
  else()
    unwrapped("${source}" this_source)
    unwrapped("${source_${context}}" first_source)
    if(NOT this_source STREQUAL first_source)
      fail("the msgid of ${context} differs from the one in ${first_catalogue_path}")
    endif()
  endif()
  # A fuzzy translation is a guess no translator has confirmed: it counts as missing.
  if(fuzzy)
    set(translation "\"\"")
  endif()
  set(text_${code}_${context} "${translation}")
endmacro()

macro(finish_entry)
  if(source STREQUAL "\"\"")
    finish_header()
  elseif(NOT source STREQUAL "")
    if(code STREQUAL "")
      fail("a message comes before the header that names the language")
    endif()
    finish_message()
  endif()
  set(context "")
  set(source "")
  set(translation "")
  set(fuzzy FALSE)
  set(field "")
endmacro()

set(first_catalogue TRUE)
list(GET CATALOGUES 0 first_catalogue_path)
foreach(catalogue IN LISTS CATALOGUES)
  file(READ "${catalogue}" content)
  string(REPLACE ";" "${semicolon}" content "${content}")
  string(REPLACE "[" "${open_bracket}" content "${content}")
  string(REPLACE "]" "${close_bracket}" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  list(APPEND lines "")  # the last entry ends like any other

  set(line_number 0)
  set(code "")
  set(seen "")
  set(context "")
  set(source "")
  set(translation "")
  set(fuzzy FALSE)
  set(field "")
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    string(REGEX REPLACE "\r$" "" line "${line}")
    if(line STREQUAL "")
      finish_entry()
    elseif(line MATCHES "^#,.*fuzzy")
      set(fuzzy TRUE)
    elseif(line MATCHES "^#")
    elseif(line MATCHES "^msgctxt \"(.*)\"$")
      set(context "${CMAKE_MATCH_1}")
      set(field context)
    elseif(line MATCHES "^msgid (\".*\")$")
      set(source "${CMAKE_MATCH_1}")
      set(field source)
    elseif(line MATCHES "^msgstr (\".*\")$")
      set(translation "${CMAKE_MATCH_1}")
      set(field translation)
    elseif(line MATCHES "^(\".*\")$" AND (field STREQUAL "source" OR field STREQUAL "translation"))
      string(APPEND ${field} "\n     ${CMAKE_MATCH_1}")
    else()
      fail("cannot read this line: ${line}")
    endif()
  endforeach()
  if(code STREQUAL "")
    fail("the catalogue has no header naming its language")
  endif()
  foreach(context IN LISTS identities)
    if(NOT context IN_LIST seen)
      fail("${context} is missing (leave its msgstr empty until it is translated)")
    endif()
  endforeach()
  set(first_catalogue FALSE)
endforeach()

set(table "")
foreach(context IN LISTS identities)
  restore("${source_${context}}" text)
  string(APPEND table "    {\"${context}\",\n     {${text}")
  list(SUBLIST codes 1 -1 translated_codes)
  foreach(code IN LISTS translated_codes)
    restore("${text_${code}_${context}}" text)
    string(APPEND table ",\n     ${text}")
  endforeach()
  string(APPEND table "}},\n")
endforeach()

set(language_table "")
foreach(name code IN ZIP_LISTS names codes)
  string(APPEND language_table "    {Language::${name}, \"${code}\", \"${name}\"},\n")
endforeach()
list(LENGTH codes language_count)
list(GET names 1 first_translation)
list(JOIN names ", " language_enumerators)
list(LENGTH identities count)
string(REPLACE ";" ",\n    " enumerators "${identities}")

set(generated_by "// Generated from the catalogues in po/ by generate_catalogue.cmake: edit them, not this.")
set(languages_header "${generated_by}
#pragma once

#include <array>
#include <string_view>

namespace lomvara {

// The program's own language (every catalogue's msgid) first, then one per catalogue.
enum class Language { ${language_enumerators} };

inline constexpr int kLanguageCount = ${language_count};

struct LanguageInfo {
    Language language;
    std::string_view code;  // as locale names begin: \"en\" in en_US.UTF-8
    std::string_view name;  // in English, as the exchange log's header names it
};

inline constexpr std::array<LanguageInfo, kLanguageCount> kLanguages{{
${language_table}}};

inline constexpr Language kSourceLanguage = Language::${SOURCE_LANGUAGE};

// What a user reads whose language has no catalogue: the first catalogue's language.
inline constexpr Language kLanguageOfOtherLocales = Language::${first_translation};

}  // namespace lomvara
")
set(header "${generated_by}
#pragma once

namespace lomvara {

enum class MessageId {
    ${enumerators},
};

inline constexpr int kMessageCount = ${count};

}  // namespace lomvara
")
set(source "${generated_by}
#include \"i18n/catalogue.h\"

namespace lomvara {

const std::array<CatalogueEntry, kMessageCount> kCatalogue{{
${table}}};

}  // namespace lomvara
")

# Rewriting an unchanged header would rebuild every file that names a message or a language.
function(write_if_changed path text)
  file(WRITE "${path}.new" "${text}")
  file(COPY_FILE "${path}.new" "${path}" ONLY_IF_DIFFERENT)
  file(REMOVE "${path}.new")
endfunction()
write_if_changed("${HEADER}" "${header}")
write_if_changed("${LANGUAGES_HEADER}" "${languages_header}")
file(WRITE "${SOURCE}" "${source}")
