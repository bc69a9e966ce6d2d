# Windows Installer packages of the portable folder, built with wixl (msitools): Group Policy's
# software installation takes only MSI packages, and Intune and Configuration Manager deploy one
# with nothing around it. Sourced after windows-bundle.sh, whose file list they are made from.
#
#   lomvara-<version>-x64.msi        for all users, in C:\Program Files\Lomvara (administrator)
#   lomvara-<version>-x64-user.msi   for the user who installs it, in %LOCALAPPDATA%\Programs\Lomvara
#
# Each keeps its UpgradeCode for good, so a newer version replaces the older one; the product
# code is derived from the UpgradeCode and the version, so a package built twice is the same
# product and every version a new one, as a major upgrade needs.

LOMVARA_MSI_PACKAGES=(wixl msitools)

LOMVARA_MSI_PUBLISHER="The Lomvara developers"

# msi_upgrade_code machine|user
msi_upgrade_code() {
  case "$1" in
    machine) echo 7C0E5A1D-3B64-4F0E-9A57-2D7B1C6E4A90 ;;
    user) echo 2F9B6C48-81D3-4E5A-B07C-5E3A9D1F6C27 ;;
    *) echo "msi_upgrade_code: machine or user, not '$1'" >&2; return 1 ;;
  esac
}

# msi_name VERSION machine|user
msi_name() {
  case "$2" in
    machine) echo "lomvara-$1-x64.msi" ;;
    user) echo "lomvara-$1-x64-user.msi" ;;
  esac
}

# msi_guid TEXT: a GUID named by TEXT, the same in every build (RFC 4122's version 5 layout).
msi_guid() {
  local hex variant
  hex=$(printf '%s' "$1" | sha1sum | cut -c1-32 | tr a-f A-F)
  variant=$(printf '%X' $(((16#${hex:16:1} & 3) | 8)))
  echo "{${hex:0:8}-${hex:8:4}-5${hex:13:3}-$variant${hex:17:3}-${hex:20:12}}"
}

# msi_product_code VERSION machine|user
msi_product_code() {
  local upgrade
  upgrade=$(msi_upgrade_code "$2") || return 1
  msi_guid "$upgrade $1"
}

# Windows Installer compares only the first three fields of a version, each at most 255.255.65535.
msi_version_valid() {
  [[ $1 =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] &&
    [ "${BASH_REMATCH[1]}" -le 255 ] && [ "${BASH_REMATCH[2]}" -le 255 ] && [ "${BASH_REMATCH[3]}" -le 65535 ]
}

xml_text() {
  local text=${1//&/&amp;}
  text=${text//</&lt;}
  text=${text//>/&gt;}
  echo "${text//\"/&quot;}"
}

# An identifier Windows Installer takes (letters, digits, _ and ., at most 72), unique by its
# number, readable by its tail.
msi_identifier() {  # PREFIX NUMBER PATH
  local tail
  tail=$(basename "$3" | tr -c 'A-Za-z0-9_.\n' '_')
  echo "$1$2_${tail:0:56}"
}

# msi_directory DIR LIST FOLDER ID INDENT: the components of FOLDER's files (from LIST, paths
# relative to DIR) and its subfolders. lomvara.exe carries the Start-menu shortcut, so the
# shortcut comes and goes with the program's own file and needs no registry value of its own.
msi_directory() {
  local dir=$1 list=$2 folder=$3 id=$4 indent=$5
  local file number=0 name sub
  while IFS= read -r file; do
    number=$((number + 1))
    [ "$(dirname "$file")" = "$folder" ] || continue
    name=$(basename "$file")
    local component file_id
    component=$(msi_identifier c "$number" "$file")
    file_id=$(msi_identifier f "$number" "$file")
    local source
    source=$(xml_text "$sources/$file")
    echo "$indent<Component Id=\"$component\" Guid=\"*\" Win64=\"yes\">"
    if [ "$file" = lomvara.exe ]; then
      echo "$indent  <File Id=\"$file_id\" Name=\"$(xml_text "$name")\" Source=\"$source\" KeyPath=\"yes\">"
      echo "$indent    <Shortcut Id=\"StartMenuShortcut\" Directory=\"ProgramMenuFolder\" Name=\"Lomvara\""
      echo "$indent      Description=\"Setup of thermal receipt printers on a serial port\""
      echo "$indent      WorkingDirectory=\"INSTALLDIR\" Advertise=\"no\"/>"
      echo "$indent  </File>"
    else
      echo "$indent  <File Id=\"$file_id\" Name=\"$(xml_text "$name")\" Source=\"$source\" KeyPath=\"yes\"/>"
    fi
    echo "$indent</Component>"
  done <"$list"
  # The immediate subfolders, each once.
  local prefix=""
  [ "$folder" = . ] || prefix="$folder/"
  while IFS= read -r sub; do
    [ -n "$sub" ] || continue
    folder_number=$((folder_number + 1))
    local sub_id
    sub_id=$(msi_identifier d "$folder_number" "$sub")
    echo "$indent<Directory Id=\"$sub_id\" Name=\"$(xml_text "$sub")\">"
    msi_directory "$dir" "$list" "$prefix$sub" "$sub_id" "$indent  "
    echo "$indent</Directory>"
  done < <(sed -n "s|^$(printf '%s' "$prefix" | sed 's/[.[\*^$|]/\\&/g')\([^/]*\)/.*|\1|p" "$list" | uniq)
}

# write_msi_source DIR WXS VERSION machine|user ICON
write_msi_source() {
  local dir=$1 wxs=$2 version=$3 scope=$4 icon=$5
  msi_version_valid "$version" || { echo "A version Windows Installer cannot compare: $version" >&2; return 1; }
  local list="$wxs.files" upgrade product install_scope
  bundle_files "$dir" >"$list"
  upgrade=$(msi_upgrade_code "$scope") || return 1
  product=$(msi_product_code "$version" "$scope")
  if [ "$scope" = machine ]; then install_scope=perMachine
  else install_scope=perUser
  fi
  local folder_number=0 sources
  # wixl takes the files' paths relative to the .wxs.
  sources=$(realpath --relative-to="$(dirname "$wxs")" "$dir")
  icon=$(realpath --relative-to="$(dirname "$wxs")" "$icon")
  {
    cat <<EOF
<?xml version="1.0" encoding="utf-8"?>
<!-- Generated by scripts/lib/windows-msi.sh from the portable folder's file list. -->
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="$product" UpgradeCode="{$upgrade}" Name="Lomvara" Version="$version"
           Manufacturer="$LOMVARA_MSI_PUBLISHER" Language="1033">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="$install_scope"
             Description="Lomvara $version"
             Manufacturer="$LOMVARA_MSI_PUBLISHER"/>
    <Media Id="1" Cabinet="lomvara.cab" EmbedCab="yes"/>
    <!-- The older version goes first, whole; an older package refuses to replace a newer one. -->
    <MajorUpgrade DowngradeErrorMessage="A newer version of Lomvara is already installed: uninstall it first to install this one."/>
    <Icon Id="lomvara.ico" SourceFile="$(xml_text "$icon")"/>
    <Property Id="ARPPRODUCTICON" Value="lomvara.ico"/>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Property Id="ARPNOREPAIR" Value="1"/>
    <CustomAction Id="SetInstallLocation" Property="ARPINSTALLLOCATION" Value="[INSTALLDIR]"/>
    <InstallExecuteSequence>
      <Custom Action="SetInstallLocation" Before="RegisterProduct"/>
    </InstallExecuteSequence>
    <Directory Id="TARGETDIR" Name="SourceDir">
EOF
    if [ "$scope" = machine ]; then
      echo '      <Directory Id="ProgramFiles64Folder">'
      echo '        <Directory Id="INSTALLDIR" Name="Lomvara">'
      msi_directory "$dir" "$list" . INSTALLDIR '          '
      echo '        </Directory>'
      echo '      </Directory>'
    else
      echo '      <Directory Id="LocalAppDataFolder">'
      echo '        <Directory Id="ProgramsFolder" Name="Programs">'
      # Windows has the folder from the first program installed for a user on; when this
      # package made it, it takes it away again, if nothing else is in it.
      echo "          <Component Id=\"ProgramsFolder\" Guid=\"$(msi_guid "$upgrade programs folder")\" Win64=\"yes\">"
      echo '            <RemoveFolder Id="RemoveProgramsFolder" On="uninstall"/>'
      echo '          </Component>'
      echo '          <Directory Id="INSTALLDIR" Name="Lomvara">'
      msi_directory "$dir" "$list" . INSTALLDIR '            '
      echo '          </Directory>'
      echo '        </Directory>'
      echo '      </Directory>'
    fi
    echo '      <Directory Id="ProgramMenuFolder"/>'
    echo '    </Directory>'
    echo '    <Feature Id="Lomvara" Level="1" Title="Lomvara">'
    [ "$scope" = user ] && echo '      <ComponentRef Id="ProgramsFolder"/>'
    local number=0 file
    while IFS= read -r file; do
      number=$((number + 1))
      echo "      <ComponentRef Id=\"$(msi_identifier c "$number" "$file")\"/>"
    done <"$list"
    echo '    </Feature>'
    echo '  </Product>'
    echo '</Wix>'
  } >"$wxs"
  rm -f "$list"
}

# make_msi DIR MSI VERSION machine|user ICON: the .wxs is kept beside the package.
make_msi() {
  local dir=$1 msi=$2 version=$3 scope=$4 icon=$5
  local wxs="${msi%.msi}.wxs"
  write_msi_source "$dir" "$wxs" "$version" "$scope" "$icon" || return 1
  # wixl 0.101 notes "unimplemented" on every run; the tests read what it built.
  wixl -a x64 -o "$msi" "$wxs"
}

# make_msi_packages DIR OUT VERSION ICON: both packages; leaves msi_machine and msi_user.
make_msi_packages() {
  local dir=$1 out=$2 version=$3 icon=$4
  msi_machine="$out/$(msi_name "$version" machine)"
  msi_user="$out/$(msi_name "$version" user)"
  make_msi "$dir" "$msi_machine" "$version" machine "$icon" &&
    make_msi "$dir" "$msi_user" "$version" user "$icon"
}
