#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder it may not use.
# Usage: check_layers.sh SRC_DIR MODULE=USED,USED ...  (as src/CMakeLists.txt
# declares them); a folder of SRC_DIR that is no module fails too.
set -euo pipefail
src=$1
shift
declare -A may_use
for module in "$@"; do
    may_use[${module%%=*}]=" ${module%%=*} ${module#*=} "
    may_use[${module%%=*}]=${may_use[${module%%=*}]//,/ }
done

status=0
for dir in "$src"/*/; do
    module=$(basename "$dir")
    if [ -z "${may_use[$module]:-}" ]; then
        echo "src/$module is not a module"
        status=1
        continue
    fi
    # Only includes of the form "folder/...": Qt's and moc's are not ours.
    while IFS= read -r hit; do
        [[ $hit =~ include[[:space:]]*\"([^\"/]+)/ ]]
        folder=${BASH_REMATCH[1]}
        if [[ ${may_use[$module]} != *" $folder "* ]]; then
            echo "${hit#"$src"/}: $module may not use $folder"
            status=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$dir" || true)
done
[ $status -eq 0 ] && echo "ok: ${#may_use[@]} modules, every include within its layer"
exit $status
