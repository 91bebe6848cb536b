#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder it may not use.
# Usage: check_layers.sh SRC_DIR TESTS_DIR MODULE=USED,USED ...  (as
# src/CMakeLists.txt declares them, each a folder of SRC_DIR such as alarm or
# platform/toolkit). A folder of SRC_DIR that is no module, and does not just
# hold modules (as platform holds toolkit and desktop), fails too. The tests
# of a module, in the folder of the same name under TESTS_DIR, may include
# what the module may, its fixtures among them; the other folders of
# TESTS_DIR drive the whole program.
set -euo pipefail
src=$1
tests=$2
shift 2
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
    local root=$1 module=$2 hit used
    # Only includes of the form "folder/...": Qt's and moc's are not ours.
    while IFS= read -r hit; do
        [[ $hit =~ include[[:space:]]*\"([^\"]+)\" ]]
        used=$(owner "${BASH_REMATCH[1]}")
        if [[ ${may_use[$module]} != *" $used "* ]]; then
            echo "${hit#"$root"/}: $module may not use $used"
            status=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/' "$root/$module" || true)
}

check_folder() {
    local folder=$1 sub
    if [ -n "${may_use[$folder]:-}" ]; then
        check_includes "$src" "$folder"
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
tested=0
for module in "${!may_use[@]}"; do
    if [ -d "$tests/$module" ]; then
        check_includes "$tests" "$module"
        tested=$((tested + 1))
    fi
done
[ $status -eq 0 ] && echo "ok: ${#may_use[@]} modules and the tests of $tested, every include within its layer"
exit $status
