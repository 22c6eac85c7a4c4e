#!/usr/bin/env bash
# The include graph of Trelis: one line "file -> included file" for each
# #include "..." of the sources in src/Trelis (the headers of the compiler and
# the standard library left out).
#
#   tests/Trelis/include-graph.sh            the graph of src/Trelis
#   tests/Trelis/include-graph.sh --check    fails when a node class reaches
#                                            the reader or the writer
#   either with a folder of sources instead of src/Trelis as last argument
#
# The node classes are the nodes, the document as their holder, their storage
# and the archive interface they read and write through; the reader and the
# writer are the tree reader and writer with the XML reader, the element
# writer, text codings and encodings they use. A node class may reach the
# reader or writer through no chain of includes.
set -euo pipefail

check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
dir=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/src/Trelis}

node_files=(CXMLBase.h CXMLBase.cpp CXMLComposite.h CXMLComposite.cpp CXMLUnknown.h CXMLUnknown.cpp
  CTopXML.h CTopXML.cpp NodeState.h NodeState.cpp CNodeArchive.h)
io_files=(CTreeReader.h CTreeWriter.h XmlReader.h CXMLWriter.h XmlText.h FileEncoding.h)

graph=$(cd "$dir" && for f in *.h *.cpp; do
  [[ -f $f ]] || continue
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f" | while read -r inc; do
    echo "Trelis/$f -> $inc"
  done
done)

if [[ $check == 0 ]]; then
  printf '%s\n' "$graph"
  exit 0
fi

# Every file a node class reaches, followed through the includes of Trelis.
status=0
for start in "${node_files[@]}"; do
  [[ -f $dir/$start ]] || continue
  seen=" Trelis/$start "
  todo=("Trelis/$start")
  while ((${#todo[@]} > 0)); do
    file=${todo[0]}
    todo=("${todo[@]:1}")
    while read -r inc; do
      [[ -z $inc || $seen == *" $inc "* ]] && continue
      seen+="$inc "
      todo+=("$inc")
      for io in "${io_files[@]}"; do
        if [[ $inc == "Trelis/$io" ]]; then
          echo "$start reaches $inc: a node class must not know the reader or the writer"
          status=1
        fi
      done
    done < <(printf '%s\n' "$graph" | awk -v f="$file" '$1 == f { print $3 }')
  done
done
exit $status
