#!/usr/bin/env bash
# The packaging files as the desktop's and Debian's own checkers read them.
# Usage: check_files.sh desktop|metainfo|man|debian SOURCE_DIR [VQX_CLI]
set -euo pipefail
what=$1
packaging=$2/packaging
need() {
  command -v "$1" >/dev/null 2>&1 || { echo "SKIP: $1 is not installed"; exit 77; }
}
case $what in
  desktop)
    need desktop-file-validate
    for file in "$packaging"/*.desktop; do
      desktop-file-validate "$file"
      echo "valid: $(basename "$file")"
    done
    ;;
  metainfo)
    need appstreamcli
    for file in "$packaging"/*.metainfo.xml; do
      appstreamcli validate --no-net "$file"
    done
    # The icon is an SVG that an XML parser accepts.
    for file in "$packaging"/*.svg; do
      /usr/bin/python3 -c 'import sys, xml.etree.ElementTree as t; t.parse(sys.argv[1])' "$file"
      echo "well-formed: $(basename "$file")"
    done
    ;;
  man)
    need man
    cli=$3
    for page in "$packaging"/*.1; do
      # man reports what groff warns about on standard error.
      warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
      if [[ -n $warnings ]]; then
        echo "FAILED: $(basename "$page"): $warnings"
        exit 1
      fi
      echo "no warnings: $(basename "$page")"
    done
    # Every option that vqx-cli's own usage names is in its man page.
    missing=()
    for option in $("$cli" --help | grep -oE '(^|[^[:alnum:]-])--?[a-z][a-z0-9-]*' | grep -oE -- '--?[a-z][a-z0-9-]*' | sort -u); do
      grep -qF -- "$(sed 's/-/\\-/g' <<<"$option")" "$packaging/vqx-cli.1" || missing+=("$option")
    done
    if ((${#missing[@]})); then
      echo "FAILED: vqx-cli.1 does not describe ${missing[*]}"
      exit 1
    fi
    echo "vqx-cli.1 describes every option of vqx-cli --help"
    # vqx.1 names every menu entry (its English text, without the mnemonic's
    # &), every setting and every theme the window has.
    source=$2
    names=()
    while IFS= read -r text; do names+=("${text//&/}"); done < <(
      sed -n '/^\[Menu\]/,/^\[/{/=/s/^[^=]*=//p}' "$source/VqxResource/language/English.lang" | tr -d '\r')
    names+=($(grep -oE 'KEY_[A-Z_]+ = "[A-Za-z]+"' "$source/src/sysinfo/settings.h" | grep -oE '"[A-Za-z]+"' | tr -d '"'))
    for theme in "$source"/VqxResource/theme/*/Main.css; do names+=("$(basename "$(dirname "$theme")")"); done
    text=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -E UTF-8 -l "$packaging/vqx.1" 2>/dev/null)
    missing=()
    for name in "${names[@]}"; do
      grep -qF -- "$name" <<<"$text" || missing+=("'$name'")
    done
    if ((${#missing[@]})); then
      echo "FAILED: vqx.1 does not describe ${missing[*]}"
      exit 1
    fi
    echo "vqx.1 describes the ${#names[@]} menu entries, settings and themes of the window"
    ;;
  debian)
    need dpkg-parsechangelog
    # The changelog as dpkg reads it: any complaint about its format fails.
    warnings=$(dpkg-parsechangelog -l "$packaging/changelog" 2>&1 >/dev/null)
    if [[ -n $warnings ]]; then
      echo "FAILED: changelog: $warnings"
      exit 1
    fi
    echo "well-formed: changelog, version $(dpkg-parsechangelog -l "$packaging/changelog" -S Version)"
    # Every licence the copyright file names has its text there.
    for license in $(sed -n 's/^License: *//p' "$packaging/copyright" | sort -u); do
      awk -v l="License: $license" 'previous == l && /^ / { found = 1 } { previous = $0 }
        END { exit !found }' "$packaging/copyright" ||
        { echo "FAILED: copyright: no text of the licence $license"; exit 1; }
    done
    echo "copyright: every licence with its text"
    ;;
  *)
    echo "unknown check $what"
    exit 2
    ;;
esac
