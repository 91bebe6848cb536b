#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder it may not use.
# Usage: check_layers.sh SRC_DIR MODULE=USED,USED ...  (as src/CMakeLists.txt
# declares them, each a folder of SRC_DIR such as alarm or platform/toolkit).
# A folder of SRC_DIR that is no module, and does not just hold modules (as
# platform holds toolkit and desktop), fails too.
set -euo pipefail
src=$1
shift
declare -A may_use
for module in "$@"; do
    may_use[${module%%=*}]=" ${module%%=*} ${module#*=} "
    may_use[${module%%=*}]=${may_use[${module%%=*}]//,/ }
done

# The module that holds an included path; its folder when none does.
owner() {
    local module
    for module in "${!may_use[@]}"; do
        if [[ $1 == "$module"/* ]]; then
            echo "$module"
            return
        fi
    done
    echo "${1%/*}"
}

status=0
check_includes() {
    local module=$1 hit used
    # Only includes of the form "folder/...": Qt's and moc's are not ours.
    while IFS= read -r hit; do
        [[ $hit =~ include[[:space:]]*\"([^\"]+)\" ]]
        used=$(owner "${BASH_REMATCH[1]}")
        if [[ ${may_use[$module]} != *" $used "* ]]; then
            echo "${hit#"$src"/}: $module may not use $used"
            status=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/' "$src/$module" || true)
}

check_folder() {
    local folder=$1 sub
    if [ -n "${may_use[$folder]:-}" ]; then
        check_includes "$folder"
        return
    fi
    if [ -n "$(find "$src/$folder" -maxdepth 1 -type f)" ] || [ -z "$(find "$src/$folder" -mindepth 1 -type d)" ]; then
        echo "src/$folder is not a module"
        status=1
        return
    fi
    for sub in "$src/$folder"/*/; do
        sub=${sub%/}
        check_folder "${sub#"$src"/}"
    done
}

for dir in "$src"/*/; do
    dir=${dir%/}
    check_folder "${dir#"$src"/}"
done
[ $status -eq 0 ] && echo "ok: ${#may_use[@]} modules, every include within its layer"
exit $status
