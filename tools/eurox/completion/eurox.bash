# Bash completion for eurox: its commands, their options, and the values of
# the options that take one of a fixed set. The lists below are held to the
# tool's own option table and the host's encodings by a test.

_eurox_read_options="--binary --check-limits --columns --csv --currency --cut-long-fields --decimals --delimiter --encoding --header --header-search --help --input-encoding --jobs --json --lenient --max-messages --max-zstd-window --missing --module --na --notation --option --output-decimals --quiet --raw --refused --sign-column --strict --version --width"
_eurox_info_options="--help --module --version"
# The host's encodings it can read fields in (--encoding), and those the input
# may be in (--input-encoding: split into lines byte-wise, and UTF-16).
_eurox_encodings="ISO-8859-1 WINDOWS-1252 ISO-8859-15 ISO-8859-2 WINDOWS-1250 ANSI_X3.4-1968 IBM1047 IBM1140 UTF-8 SHIFT_JIS EUC-JP GB18030 WINDOWS-1251 WINDOWS-1253 WINDOWS-1254 WINDOWS-1257 ISO-8859-3 ISO-8859-4 ISO-8859-5 ISO-8859-7 ISO-8859-9 ISO-8859-10 ISO-8859-13 ISO-8859-16 KOI8-R KOI8-U IBM850 IBM852 MACINTOSH"
_eurox_input_encodings="ISO-8859-1 WINDOWS-1252 ISO-8859-15 ISO-8859-2 WINDOWS-1250 ANSI_X3.4-1968 UTF-8 SHIFT_JIS EUC-JP GB18030 UTF-16LE UTF-16BE UTF-16 WINDOWS-1251 WINDOWS-1253 WINDOWS-1254 WINDOWS-1257 ISO-8859-3 ISO-8859-4 ISO-8859-5 ISO-8859-7 ISO-8859-9 ISO-8859-10 ISO-8859-13 ISO-8859-16 KOI8-R KOI8-U IBM850 IBM852 MACINTOSH"
_eurox_delimiters="auto ; , tab |"
_eurox_notations="european dot"
# The options that take a value of no fixed set: nothing to offer.
_eurox_free_value_options="--columns --currency --decimals --header-search --jobs --max-messages --max-zstd-window --missing --na --option --output-decimals --refused --sign-column --width"

_eurox() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=""
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  local command=""
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      read | info)
        command=${COMP_WORDS[i]}
        break
        ;;
    esac
  done
  COMPREPLY=()
  case $prev in
    --encoding)
      mapfile -t COMPREPLY < <(compgen -W "$_eurox_encodings" -- "$cur")
      return
      ;;
    --input-encoding)
      mapfile -t COMPREPLY < <(compgen -W "$_eurox_input_encodings" -- "$cur")
      return
      ;;
    --delimiter)
      mapfile -t COMPREPLY < <(compgen -W "$_eurox_delimiters" -- "$cur")
      return
      ;;
    --notation)
      mapfile -t COMPREPLY < <(compgen -W "$_eurox_notations" -- "$cur")
      return
      ;;
    --module)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
  esac
  [[ " $_eurox_free_value_options " == *" $prev "* ]] && return
  case $command in
    "")
      mapfile -t COMPREPLY < <(compgen -W "read info --help --version" -- "$cur")
      ;;
    read)
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$_eurox_read_options" -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      fi
      ;;
    info)
      mapfile -t COMPREPLY < <(compgen -W "$_eurox_info_options" -- "$cur")
      ;;
  esac
}
complete -o filenames -F _eurox eurox
