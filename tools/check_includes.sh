#!/usr/bin/env bash
# The layout's include rule, written once: the table below. Each folder's row
# names its library in CMakeLists.txt and the folders its code may include.
# The script holds three things to the table and fails on any difference:
#   - the include lines of the folder's code (a folder may always include its
#     own headers; tests/, fuzz/ and bench/ may include anything);
#   - the links of the folder's library, which are exactly the folders of its
#     row (polyfold_library's USES, target_link_libraries), so that the
#     linker sees the rule too; a header-only use (a type, an inline
#     function, a constant) is only visible in the include lines;
#   - the "may include" column of README.md's layout table.
set -euo pipefail
cd "$(dirname "$0")/.."

# folder   library           may include
rule='
base       polyfold_base
qmx        qmx
mesh       polyfold_mesh     base
console    polyfold_console  base
asc        polyfold_asc      base mesh
output     polyfold_output   base mesh qmx
driver     polyfold_driver   base mesh asc output console
qmxtool    qmxtool_core      base qmx mesh asc output
'

folders=()
declare -A allowed=() library=() folder_of=()
while read -r folder lib uses; do
  [ -n "$folder" ] || continue
  folders+=("$folder")
  library[$folder]=$lib
  allowed[$folder]=$uses
  folder_of[$lib]=$folder
done <<<"$rule"

status=0
fail() {
  echo "$*"
  status=1
}

# The include lines.
for folder in "${folders[@]}"; do
  if [ ! -d "$folder" ]; then
    fail "tools/check_includes.sh: the table's folder $folder/ does not exist"
    continue
  fi
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    included=$(sed -E 's/^[^"]*"([^"/]+)\/.*$/\1/' <<<"${rest#*:}")
    [ "$included" = "$folder" ] && continue
    ok=false
    for other in ${allowed[$folder]}; do
      [ "$included" = "$other" ] && ok=true
    done
    $ok || fail "$file:$line: $folder/ may not include $included/ (${rest#*:})"
  done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$folder"/*.h "$folder"/*.cpp 2>/dev/null || true)
done

# The libraries' links in CMakeLists.txt, comments dropped and the calls on
# one line each.
cmake_text=$(sed -E 's/(^|[[:space:]])#.*$//' CMakeLists.txt | tr '\n' ' ' | sed -E 's/\)/)\n/g')
# The names a target links: the USES of its polyfold_library call and the
# items of its target_link_libraries calls, one a line.
linked_names() {
  local target=$1
  grep -oE "(^|[^[:alnum:]_])polyfold_library\([[:space:]]*${target}[[:space:]][^)]*\)" <<<"$cmake_text" |
    sed -E 's/^[^(]*\(//; s/\)$//' | tr -s ' \t' '\n' |
    awk 'NR > 1 && /^(SOURCES|USES)$/ { part = $0; next } part == "USES" && NF' || true
  grep -oE "(^|[^[:alnum:]_])target_link_libraries\([[:space:]]*${target}[[:space:]][^)]*\)" <<<"$cmake_text" |
    sed -E 's/^[^(]*\(//; s/\)$//' | tr -s ' \t' '\n' |
    awk 'NF && ++n > 1 && !/^(PUBLIC|PRIVATE|INTERFACE)$/' || true
}
for folder in "${folders[@]}"; do
  target=${library[$folder]}
  if ! grep -qE "(^|[^[:alnum:]_])(polyfold_library|add_library)\([[:space:]]*${target}[[:space:]]" <<<"$cmake_text"; then
    fail "CMakeLists.txt: $folder/'s library $target is not defined"
    continue
  fi
  links=()
  while IFS= read -r name; do
    if [ -n "${folder_of[$name]+set}" ]; then
      [ "${folder_of[$name]}" = "$folder" ] || links+=("${folder_of[$name]}")
    elif [[ $name =~ ^(polyfold_|qmx) ]]; then
      fail "CMakeLists.txt: $target links $name, which is no folder's library in the table"
    fi
  done < <(linked_names "$target")
  have=$(printf '%s\n' "${links[@]}" | sort -u | xargs)
  read -ra uses <<<"${allowed[$folder]}"
  want=$(printf '%s\n' "${uses[@]}" | sort -u | xargs)
  have=${have:-nothing}
  want=${want:-nothing}
  if [ "$have" != "$want" ]; then
    fail "CMakeLists.txt: $target links the folders '$have'; the table gives $folder/ '$want'"
  fi
done

# The README's layout table: "| `folder/` | what it holds | may include |".
for folder in "${folders[@]}"; do
  want="nothing of ours"
  read -ra uses <<<"${allowed[$folder]}"
  if [ ${#uses[@]} -gt 0 ]; then
    want=$(printf '\x60%s/\x60, ' "${uses[@]}")
    want=${want%, }
  fi
  rows=$(grep -E "^\|[[:space:]]*\`$folder/\`[[:space:]]*\|" README.md || true)
  if [ "$(grep -c . <<<"$rows")" -ne 1 ]; then
    fail "README.md: the layout table needs one row for $folder/"
    continue
  fi
  have=$(sed -E 's/[[:space:]]*\|[[:space:]]*$//; s/.*\|[[:space:]]*//' <<<"$rows")
  if [ "$have" != "$want" ]; then
    fail "README.md: $folder/ may include '$have' in the layout table; the rule says '$want'"
  fi
done

if [ $status -eq 0 ]; then
  echo "includes, the libraries' links and the README's table follow the layout's rule"
fi
exit $status
