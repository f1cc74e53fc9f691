# bash completion for urlkit: the commands, each command's options, files
# after -f/--file, field names after --set and --drop, schemes after
# --default-scheme, and the placeholders of get's template.

_urlkit() {
  local cur prev words cword
  if declare -F _init_completion >/dev/null 2>&1; then
    _init_completion || return
  else
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
  fi

  local commands="parents parse get compose encode decode edit normalize resolve"
  local common="-h --help --version -j --jobs -f --file -z --null -u --unique --max-record"

  # The command is the first word after the options of urlkit itself.
  local i command="" operands=0 after_dashes=""
  for ((i = 1; i < cword; i++)); do
    local w=${words[i]}
    if [[ -z $command ]]; then
      [[ $w != -* ]] && command=$w
    elif [[ $w == -- && -z $after_dashes ]]; then
      after_dashes=1
    elif [[ -n $after_dashes || $w != -* ]]; then
      case ${words[i - 1]} in
        -j | --jobs | -f | --file | -s | --set | --max-record | --drop | --keep-query | --drop-query | --append-query | \
          --base | --default-scheme | --depth | --suffix-list) [[ -z $after_dashes ]] && continue ;;
      esac
      operands=$((operands + 1))
    fi
  done

  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      mapfile -t COMPREPLY < <(compgen -W "-h --help --version" -- "$cur")
    else
      mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
    fi
    return
  fi

  case $prev in
    -f | --file | --suffix-list)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
    -j | --jobs)
      mapfile -t COMPREPLY < <(compgen -W "1 2 4 8 $(nproc 2>/dev/null)" -- "$cur")
      return
      ;;
    --max-record)
      mapfile -t COMPREPLY < <(compgen -W "64K 1M 64M 1G" -- "$cur")
      return
      ;;
    -s | --set)
      mapfile -t COMPREPLY < <(compgen -S = -W "protocol username password host port path document params bookmark" -- "$cur")
      compopt -o nospace 2>/dev/null
      return
      ;;
    --drop)
      mapfile -t COMPREPLY < <(compgen -W "protocol username password host port path document params bookmark auth" -- "$cur")
      return
      ;;
    --default-scheme)
      mapfile -t COMPREPLY < <(compgen -W "https http ftp ws wss file" -- "$cur")
      return
      ;;
    --keep-query | --drop-query | --append-query | --base | --depth)
      return
      ;;
  esac

  local options
  local scheme="--default-scheme"
  case $command in
    parents) options="$common --strict --depth $scheme" ;;
    parse) options="$common --strict $scheme" ;;
    get) options="$common --strict --suffix-list $scheme" ;;
    decode) options="$common --strict --form" ;;
    compose) options="$common --auth --bookmark -s --set $scheme" ;;
    encode) options="$common --path --params --component --url --keep-escapes $scheme" ;;
    edit)
      options="$common -s --set --drop --keep-query --drop-query --append-query --sort-query --punycode --idn
        --normalize --base $scheme"
      ;;
    normalize) options="$common --punycode --idn $scheme" ;;
    resolve) options="$common $scheme" ;;
    *) return ;;
  esac

  if [[ $cur == -* && -z $after_dashes ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  elif [[ $command == get && $operands -eq 0 ]]; then
    local placeholders="{protocol} {username} {password} {host} {port} {path} {document} {params}
      {bookmark} {url} {url:noquery} {parent} {fragment} {authority} {origin} {segment: {query: {query-all:
      {domain} {tld} {host:ascii} {host:unicode} {decoded: {form: {:port} {?params} {#fragment}"
    mapfile -t COMPREPLY < <(compgen -W "$placeholders" -- "$cur")
    compopt -o nospace 2>/dev/null
  fi
} && complete -F _urlkit urlkit
