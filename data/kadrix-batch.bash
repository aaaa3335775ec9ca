# bash completion for kadrix-batch: its options, the values of -a, -q and -s,
# folders for -o, and picture files and folders for the inputs.

_kadrix_batch() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=""
    [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    case $prev in
        -a | --anchor)
            mapfile -t COMPREPLY < <(compgen -W "center top bottom left right top-left top-right bottom-left bottom-right" -- "$cur")
            return ;;
        -q | --quality)
            mapfile -t COMPREPLY < <(compgen -W "1 2 3 4 5 6 7 8 9 10" -- "$cur")
            return ;;
        -s | --size)
            mapfile -t COMPREPLY < <(compgen -W "128x128 120x160 132x176 176x208 176x220 240x320" -- "$cur")
            return ;;
        -o | --output)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return ;;
        --max-kb | --name | -j | --jobs)
            return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "-h --help --version -s --size -a --anchor -q --quality --max-kb -o --output --name --overwrite -j --jobs" -- "$cur")
        return
    fi
    # Folders, and the files of the formats the program reads (the extensions of
    # kImageExtensions, src/program/extensions.h).
    compopt -o filenames 2>/dev/null
    local name
    while IFS= read -r name; do
        if [ -d "$name" ]; then
            COMPREPLY+=("$name")
            continue
        fi
        case ${name,,} in
            *.jpg | *.jpeg | *.jpe | *.jfif | *.png | *.gif | *.bmp | *.dib | *.heic | *.heif | *.hif | *.avif | *.avifs | *.webp)
                COMPREPLY+=("$name") ;;
        esac
    done < <(compgen -f -- "$cur")
}
complete -F _kadrix_batch kadrix-batch
