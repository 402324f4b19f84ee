#!/usr/bin/env bash
# The bash completion completes the commands, their words and options from the program's usage, the
# configuration names of the store the command line names (-C DIR), and files by their kind, in the
# folder the program will work in.
set -euo pipefail
build="$1"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export PATH="$build/src/app:$PATH" QT_QPA_PLATFORM=offscreen

mkdir -p "$scratch/store/Konfiguracije" "$scratch/here"
(cd "$scratch/store" && pelu-admin import "$source_dir/tests/data/configs/earlier-tool.puc" >/dev/null)
touch "$scratch/here/ulaz.csv" "$scratch/here/ulaz.puc" "$scratch/here/ulaz.pdf" "$scratch/store/lista.csv"
cd "$scratch/here"

source /usr/share/bash-completion/bash_completion
source "$source_dir/packaging/completion/pelu-admin"

# The completions of the last word of a command line, joined by "|".
completions()
{
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _pelu_admin
    local IFS='|'
    echo "${COMPREPLY[*]}"
}

failures=0
expect()
{
    local expected=$1
    shift
    local got
    got=$(completions "$@")
    if [ "$got" != "$expected" ]; then
        echo "completing '$*': expected '$expected', got '$got'"
        failures=$((failures + 1))
    fi
}

expect 'device|devices' pelu-admin dev
expect 'export|export-csv' pelu-admin export
expect 'diff|info|read|restore|write' pelu-admin device ''
expect 'Magacin\ Čačak' pelu-admin -C "$scratch/store" show ''
expect 'Magacin\ Čačak' pelu-admin --directory "$scratch/store" export-csv M
expect '' pelu-admin show ''
expect 'ulaz.csv' pelu-admin import-csv X ''
expect 'lista.csv|Konfiguracije|data' pelu-admin -C "$scratch/store" import-csv X ''
expect 'ulaz.puc' pelu-admin import ''
expect 'ulaz.pdf' pelu-admin report X ''
expect 'ulaz.pdf' pelu-admin walk-list ''
expect '--json' pelu-admin --js
expect 'import|import-csv' pelu-admin help im
expect '--password-file' pelu-admin device write --pass
[ "$failures" -eq 0 ] || exit 1
echo "completion checked"
