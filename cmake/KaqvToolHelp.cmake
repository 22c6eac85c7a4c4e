# Writes the tool's man page and its bash completion from the tool's own help,
# so that neither can say other than --help does (cmake -P, at build time):
#
#   cmake -DTOOL=path/to/kaqv-attdata -DMAN=out.1 -DCOMPLETION=out.bash
#         -DDOCDIR=/usr/share/doc/kaqv-attdata -DDATADIR=/usr/share -P KaqvToolHelp.cmake
#
# The help is CLI11's layout: a description line, "Usage: ...", sections
# ("Positionals:", "Options:", "Subcommands:") of entries "  TERM  text" (the
# text on the next line, indented, when TERM is long), and the exit codes'
# paragraph last.
cmake_minimum_required(VERSION 3.25)

set(ENV{LC_ALL} C.UTF-8)
set(ENV{NO_COLOR} 1)

# The help of the tool (ARGN: its arguments) into out, as a list of lines.
# Brackets and semicolons would upset CMake's lists: they travel as @LB@, @RB@
# and @SC@ until written.
function(read_help out)
  execute_process(COMMAND ${TOOL} ${ARGN} --help OUTPUT_VARIABLE _text RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${TOOL} ${ARGN} --help failed (${_rc})")
  endif()
  string(REPLACE "[" "@LB@" _text "${_text}")
  string(REPLACE "]" "@RB@" _text "${_text}")
  string(REPLACE ";" "@SC@" _text "${_text}")
  string(REGEX REPLACE "\n$" "" _text "${_text}")
  string(REPLACE "\n" ";" _lines "${_text}")
  set(${out} "${_lines}" PARENT_SCOPE)
endfunction()

function(restore out text)
  string(REPLACE "@LB@" "[" text "${text}")
  string(REPLACE "@RB@" "]" text "${text}")
  string(REPLACE "@SC@" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text for roff: backslashes escaped, a line never starting as a request.
function(roff out text)
  restore(text "${text}")
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A term (option names, an argument): hyphens as roff's minus, bold.
function(roff_term out text)
  roff(text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Splits help lines into: <prefix>_DESCRIPTION, <prefix>_USAGE, the entries of
# each section as <prefix>_<SECTION>_TERMS / _TEXTS (parallel lists), and the
# closing paragraph <prefix>_TAIL.
function(parse_help prefix lines)
  set(_section "")
  set(_description "")
  set(_usage "")
  set(_tail "")
  foreach(_name POSITIONALS OPTIONS SUBCOMMANDS)
    set(_${_name}_terms "")
    set(_${_name}_texts "")
  endforeach()
  foreach(_line IN LISTS lines)
    if(_line MATCHES "^Usage: (.*)$")
      set(_usage "${CMAKE_MATCH_1}")
      set(_section "")
    elseif(_line MATCHES "^(Positionals|Options|Subcommands):$")
      string(TOUPPER "${CMAKE_MATCH_1}" _section)
    elseif(_line STREQUAL "")
      set(_section "")
    elseif(_section AND _line MATCHES "^      +(.*)$")
      # The text of the entry above, on a line of its own.
      list(POP_BACK _${_section}_texts _last)
      string(STRIP "${_last} ${CMAKE_MATCH_1}" _last)
      list(APPEND _${_section}_texts "${_last}")
    elseif(_section AND _line MATCHES "^  ([^ ].*[^ ])  +([^ ].*)$")
      list(APPEND _${_section}_terms "${CMAKE_MATCH_1}")
      list(APPEND _${_section}_texts "${CMAKE_MATCH_2}")
    elseif(_section AND _line MATCHES "^  ([^ ].*)$")
      list(APPEND _${_section}_terms "${CMAKE_MATCH_1}")
      list(APPEND _${_section}_texts "")
    elseif(NOT _usage)
      string(STRIP "${_description} ${_line}" _description)
    else()
      string(STRIP "${_tail} ${_line}" _tail)
    endif()
  endforeach()
  set(${prefix}_DESCRIPTION "${_description}" PARENT_SCOPE)
  set(${prefix}_USAGE "${_usage}" PARENT_SCOPE)
  set(${prefix}_TAIL "${_tail}" PARENT_SCOPE)
  foreach(_name POSITIONALS OPTIONS SUBCOMMANDS)
    set(${prefix}_${_name}_TERMS "${_${_name}_terms}" PARENT_SCOPE)
    set(${prefix}_${_name}_TEXTS "${_${_name}_texts}" PARENT_SCOPE)
  endforeach()
endfunction()

# The entries of one section as roff's tagged paragraphs, appended to out.
function(roff_entries out prefix section)
  set(_roff "${${out}}")
  set(_texts "${${prefix}_${section}_TEXTS}")
  set(_index 0)
  foreach(_term IN LISTS ${prefix}_${section}_TERMS)
    list(GET _texts ${_index} _text)
    math(EXPR _index "${_index} + 1")
    roff_term(_term "${_term}")
    roff(_text "${_text}")
    string(APPEND _roff ".TP\n\\fB${_term}\\fR\n${_text}\n")
  endforeach()
  set(${out} "${_roff}" PARENT_SCOPE)
endfunction()

# The options of a section for the completion: OUT_WORDS every option name,
# OUT_FILES those that take a file, OUT_CHOICES "name=a b c" for a fixed set,
# OUT_VALUES every other one that takes a value.
function(completion_options out prefix)
  set(_words "")
  set(_files "")
  set(_choices "")
  set(_values "")
  foreach(_term IN LISTS ${prefix}_OPTIONS_TERMS)
    string(REGEX REPLACE " Excludes: .*$" "" _term "${_term}")
    string(REGEX MATCH "^[^ ]+" _names "${_term}")
    string(REPLACE "," ";" _names "${_names}")
    list(APPEND _words ${_names})
    if(_term MATCHES "^[^ ]+ (.+)$")
      set(_value "${CMAKE_MATCH_1}")
      if(_value MATCHES ":{(.*)}$")
        string(REPLACE "," " " _set "${CMAKE_MATCH_1}")
        foreach(_name ${_names})
          list(APPEND _choices "${_name}=${_set}")
        endforeach()
      elseif(_value STREQUAL "FILE" OR _names MATCHES "--output")
        list(APPEND _files ${_names})
      else()
        list(APPEND _values ${_names})
      endif()
    endif()
  endforeach()
  set(${out}_WORDS "${_words}" PARENT_SCOPE)
  set(${out}_FILES "${_files}" PARENT_SCOPE)
  set(${out}_CHOICES "${_choices}" PARENT_SCOPE)
  set(${out}_VALUES "${_values}" PARENT_SCOPE)
endfunction()

read_help(_lines)
# The default definitions file the help names is where this build found one;
# an installed tool takes its installation's.
list(TRANSFORM _lines REPLACE "^(  --sysdata .*\\(default: )[^)]*\\)"
  "\\1share/kaqv-attdata/sysdata.xml of the installation)")
parse_help(TOP "${_lines}")
if(NOT TOP_SUBCOMMANDS_TERMS)
  message(FATAL_ERROR "${TOOL} --help lists no commands")
endif()
execute_process(COMMAND ${TOOL} --version OUTPUT_VARIABLE _version OUTPUT_STRIP_TRAILING_WHITESPACE)

# The man page.
roff(_description "${TOP_DESCRIPTION}")
# NAME's line: the description, lower case first, without the full stop.
string(SUBSTRING "${_description}" 0 1 _first)
string(SUBSTRING "${_description}" 1 -1 _rest)
string(TOLOWER "${_first}" _first)
string(REGEX REPLACE "\\.$" "" _rest "${_rest}")
roff(_version_roff "${_version}")
set(_man ".\\\" Made from the output of ${_version_roff} --help; do not edit.\n")
string(APPEND _man ".TH KAQV\\-ATTDATA 1 \"\" \"${_version_roff}\" \"User Commands\"\n")
string(APPEND _man ".SH NAME\nkaqv\\-attdata \\- ${_first}${_rest}\n")
string(APPEND _man ".SH SYNOPSIS\n.B kaqv\\-attdata\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR \\fIFILE\\fR [\\fIARGS\\fR...]\n")
string(APPEND _man ".br\n.B kaqv\\-attdata\n\\fICOMMAND\\fR \\fB\\-\\-help\\fR\n")
string(APPEND _man ".SH DESCRIPTION\n${_description}\n")
string(APPEND _man ".PP\nEach command's usage, arguments and options follow, as \\fBkaqv\\-attdata\\fR \\fICOMMAND\\fR \\fB\\-\\-help\\fR prints them.\n")
string(APPEND _man ".SH OPTIONS\n")
roff_entries(_man TOP OPTIONS)
string(APPEND _man ".SH COMMANDS\n")

set(_case "")
set(_index 0)
foreach(_command IN LISTS TOP_SUBCOMMANDS_TERMS)
  read_help(_command_lines ${_command})
  parse_help(CMD "${_command_lines}")
  roff(_text "${CMD_DESCRIPTION}")
  roff_term(_usage "kaqv-attdata ${CMD_USAGE}")
  string(APPEND _man ".SS ${_command}\n${_text}\n.PP\n.B ${_usage}\n")
  if(CMD_POSITIONALS_TERMS)
    string(APPEND _man ".PP\nArguments:\n.RS\n")
    roff_entries(_man CMD POSITIONALS)
    string(APPEND _man ".RE\n")
  endif()
  string(APPEND _man ".PP\nOptions:\n.RS\n")
  roff_entries(_man CMD OPTIONS)
  string(APPEND _man ".RE\n")

  # The completion's case for this command.
  completion_options(_opts CMD)
  list(JOIN _opts_WORDS " " _words)
  string(APPEND _case "    ${_command}) opts=\"${_words}\" ;;\n")
  list(APPEND _all_files ${_opts_FILES})
  list(APPEND _all_choices ${_opts_CHOICES})
  list(APPEND _all_values ${_opts_VALUES})
endforeach()

roff(_tail "${TOP_TAIL}")
string(REGEX REPLACE " *\\(docs/tool.md\\)" "" _tail "${_tail}")
string(REGEX REPLACE "^Exit codes: " "" _tail "${_tail}")
# "0 done, 1 bad command line, ...": one tagged paragraph per code.
string(REGEX REPLACE "^([0-9]+) " ".TP\n\\1\n" _tail "${_tail}")
string(REGEX REPLACE ", ([0-9]+) " "\n.TP\n\\1\n" _tail "${_tail}")
string(APPEND _man ".SH EXIT STATUS\n${_tail}\n")
roff(_datadir "${DATADIR}")
roff(_docdir "${DOCDIR}")
string(APPEND _man ".SH FILES\n.TP\n.I ${_datadir}/kaqv\\-attdata/sysdata.xml\n"
  "the system definitions used without \\fB\\-\\-sysdata\\fR\n")
string(APPEND _man ".SH SEE ALSO\nThe whole description of the tool, with examples:\n"
  ".IR ${_docdir}/docs/tool.md ;\nexample projects in\n.IR ${_docdir}/examples/ .\n")
restore(_man "${_man}")
file(WRITE ${MAN} "${_man}")

# The bash completion.
completion_options(_top TOP)
list(APPEND _all_files ${_top_FILES})
list(APPEND _all_choices ${_top_CHOICES})
list(APPEND _all_values ${_top_VALUES})
list(REMOVE_DUPLICATES _all_files)
list(REMOVE_DUPLICATES _all_choices)
list(REMOVE_DUPLICATES _all_values)
list(JOIN TOP_SUBCOMMANDS_TERMS " " _commands)
list(JOIN _top_WORDS " " _global)
list(JOIN _all_files "|" _files)
list(JOIN _all_values "|" _values)
set(_choice_case "")
foreach(_choice IN LISTS _all_choices)
  string(REGEX MATCH "^[^=]+" _name "${_choice}")
  string(REGEX REPLACE "^[^=]+=" "" _set "${_choice}")
  string(APPEND _choice_case "    ${_name}) COMPREPLY=($(compgen -W \"${_set}\" -- \"$cur\")) ; return ;;\n")
endforeach()
restore(_case "${_case}")
file(WRITE ${COMPLETION} "# bash completion of kaqv-attdata, made from the output of ${_version} --help;
# do not edit.
_kaqv_attdata() {
  local cur=\${COMP_WORDS[COMP_CWORD]} prev=\${COMP_WORDS[COMP_CWORD - 1]}
  local commands=\"${_commands}\" cmd= opts i
  # The command is the first word that is not an option (nor --sysdata's value).
  for ((i = 1; i < COMP_CWORD; i++)); do
    case \${COMP_WORDS[i]} in
      --sysdata) ((i++)) ;;
      -*) ;;
      *) cmd=\${COMP_WORDS[i]} ; break ;;
    esac
  done
  case $prev in
    ${_files}) COMPREPLY=($(compgen -f -- \"$cur\")) ; compopt -o filenames 2>/dev/null ; return ;;
    ${_values}) COMPREPLY=() ; return ;;
${_choice_case}  esac
  case $cmd in
    '') opts=\"${_global}\" ;;
    help) COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\")) ; return ;;
${_case}    *) opts= ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))
  elif [ -z \"$cmd\" ]; then
    COMPREPLY=($(compgen -W \"$commands help\" -- \"$cur\"))
  else
    COMPREPLY=($(compgen -f -- \"$cur\"))
    compopt -o filenames 2>/dev/null
  fi
}
complete -F _kaqv_attdata kaqv-attdata
")
