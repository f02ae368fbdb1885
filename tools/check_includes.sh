#!/usr/bin/env bash
# Holds the project's include lines to the layout's rule, which the
# per-folder libraries of CMakeLists.txt express for the linker; a header-only
# use (a type, an inline function, a constant) is only visible here.
#
#   base/     nothing of ours          qmx/      nothing of ours
#   mesh/     base                     console/  base
#   asc/      base, mesh               output/   base, mesh, qmx
#   driver/   everything               qmxtool/  everything but driver, console
#   tests/, fuzz/, bench/: anything
# A folder may always include its own headers.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [base]=""
  [qmx]=""
  [mesh]="base"
  [console]="base"
  [asc]="base mesh"
  [output]="base mesh qmx"
  [driver]="base qmx mesh console asc output"
  [qmxtool]="base qmx mesh asc output"
)

status=0
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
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
    if ! $ok; then
      echo "$file:$line: $folder/ may not include $included/ (${rest#*:})"
      status=1
    fi
  done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$folder"/*.h "$folder"/*.cpp 2>/dev/null || true)
done
if [ $status -eq 0 ]; then
  echo "includes follow the layout's rule"
fi
exit $status
