# Turns the translation catalogue (a gettext .po file: Russian msgid, English msgstr, the
# message's identity in msgctxt) into C++: an enum of identities and a table of texts.
# A CMake script rather than a program so that a cross build for Windows needs nothing that
# runs on the build machine but CMake itself, and the programs need no gettext runtime.
#
#   cmake -DCATALOGUE=en.po -DHEADER=message_id.h -DSOURCE=catalogue_table.cpp -P this file
#
# The .po escapes (\n, \", \\) are C++ escapes too, so the texts are copied as written.
cmake_minimum_required(VERSION 3.25)

file(READ "${CATALOGUE}" content)
get_filename_component(catalogue_name "${CATALOGUE}" NAME)
# CMake lists split on ';' and treat square brackets specially: hide both, restore on output.
string(ASCII 1 semicolon)
string(ASCII 2 open_bracket)
string(ASCII 3 close_bracket)
string(REPLACE ";" "${semicolon}" content "${content}")
string(REPLACE "[" "${open_bracket}" content "${content}")
string(REPLACE "]" "${close_bracket}" content "${content}")
string(REPLACE "\n" ";" lines "${content}")
list(APPEND lines "")  # the last entry ends like any other

set(identities "")
set(table "")
set(line_number 0)
set(context "")
set(russian "")
set(english "")
set(fuzzy FALSE)
set(field "")

function(restore text out)
  string(REPLACE "${semicolon}" ";" text "${text}")
  string(REPLACE "${open_bracket}" "[" text "${text}")
  string(REPLACE "${close_bracket}" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

macro(finish_entry)
  if(NOT russian STREQUAL "" AND NOT russian STREQUAL "\"\"")
    if(context STREQUAL "")
      message(FATAL_ERROR "${CATALOGUE}:${line_number}: the entry has no msgctxt (its identity)")
    endif()
    if(NOT context MATCHES "^[A-Z][A-Za-z0-9]*$")
      message(FATAL_ERROR "${CATALOGUE}:${line_number}: identity \"${context}\" is no PascalCase name")
    endif()
    if(context IN_LIST identities)
      message(FATAL_ERROR "${CATALOGUE}:${line_number}: identity ${context} appears twice")
    endif()
    list(APPEND identities "${context}")
    # A fuzzy translation is a guess no translator has confirmed: it counts as missing.
    if(fuzzy)
      set(english "\"\"")
    endif()
    restore("${russian}" russian_text)
    restore("${english}" english_text)
    string(APPEND table "    {\"${context}\",\n     ${russian_text},\n     ${english_text}},\n")
  endif()
  set(context "")
  set(russian "")
  set(english "")
  set(fuzzy FALSE)
  set(field "")
endmacro()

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
    set(russian "${CMAKE_MATCH_1}")
    set(field russian)
  elseif(line MATCHES "^msgstr (\".*\")$")
    set(english "${CMAKE_MATCH_1}")
    set(field english)
  elseif(line MATCHES "^(\".*\")$" AND (field STREQUAL "russian" OR field STREQUAL "english"))
    string(APPEND ${field} "\n     ${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "${CATALOGUE}:${line_number}: cannot read this line: ${line}")
  endif()
endforeach()

list(LENGTH identities count)
string(REPLACE ";" ",\n    " enumerators "${identities}")

set(header "// Generated from ${catalogue_name} by generate_catalogue.cmake: edit the catalogue, not this.
#pragma once

namespace lomvara {

enum class MessageId {
    ${enumerators},
};

inline constexpr int kMessageCount = ${count};

}  // namespace lomvara
")
set(source "// Generated from ${catalogue_name} by generate_catalogue.cmake: edit the catalogue, not this.
#include \"i18n/catalogue.h\"

namespace lomvara {

const std::array<CatalogueEntry, kMessageCount> kCatalogue{{
${table}}};

}  // namespace lomvara
")

# Rewriting an unchanged header would rebuild every file that names a message.
file(WRITE "${HEADER}.new" "${header}")
file(COPY_FILE "${HEADER}.new" "${HEADER}" ONLY_IF_DIFFERENT)
file(REMOVE "${HEADER}.new")
file(WRITE "${SOURCE}" "${source}")
