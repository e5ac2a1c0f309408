# Sourced by scripts/webdeps.sh and scripts/windeps.sh: Debian's source
# packages of the versions installed here, fetched with `apt-get source`
# through a private apt configuration (a deb-src entry for the machine's
# archive), so the machine's own sources stay as they are. The caller sets
# dir (the work folder) and pkgs (SOURCE:BINARY pairs: the binary package
# whose installed version the source must match).

# debsrc_want TAG: appends SOURCE=VERSION of each package to want, the
# versions a finished build was made from; stops when one is not installed.
debsrc_want() {
  local p v
  for p in "${pkgs[@]}"; do
    v=$(dpkg-query -W -f='${source:Version}' "${p#*:}" 2>/dev/null || true)
    [ -n "$v" ] || { echo "$1: ${p#*:} is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
    want+="${p%%:*}=$v "
  done
}

# srcdir NAME: where NAME's unpacked source is.
srcdir() { ls -d "$dir/src/$1"-[0-9]*/ 2>/dev/null | head -1; }

# debsrc_fetch TAG: each package's source under $dir/src, unless the right
# version is there already.
debsrc_fetch() {
  local tag=$1 apt=$dir/apt suites key p name v got try
  mkdir -p "$apt/lists/partial" "$dir/src"
  suites=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  key=/usr/share/keyrings/debian-archive-keyring.gpg
  {
    echo "deb-src [signed-by=$key] http://deb.debian.org/debian $suites main"
    echo "deb-src [signed-by=$key] http://deb.debian.org/debian $suites-updates main"
    echo "deb-src [signed-by=$key] http://deb.debian.org/debian-security $suites-security main"
  } >"$apt/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o "Dir::State::Lists=$apt/lists" -o Dir::State::status=/var/lib/dpkg/status
              -o APT::Sandbox::User=root)
  apt-get "${opts[@]}" -q update >"$apt/update.log" 2>&1 || { cat "$apt/update.log" >&2; exit 1; }
  for p in "${pkgs[@]}"; do
    name=${p%%:*} v=$(dpkg-query -W -f='${source:Version}' "${p#*:}")
    [ -n "$(srcdir "$name")" ] && [ -f "$dir/src/$name.version" ] && [ "$(cat "$dir/src/$name.version")" = "$v" ] && continue
    rm -rf "$dir/src/$name"-[0-9]* "$dir/src/$name"_*
    # the installed version when the archive still has it, else the archive's
    # newest of the same upstream release (a security revision the source
    # mirror lacks: a packaging fix, the same code)
    got=""
    for try in "$v" $(apt-cache "${opts[@]}" showsrc "$name" | sed -n 's/^Version: //p' | sort -rV); do
      [ "${try%-*}" = "${v%-*}" ] || continue
      if (cd "$dir/src" && apt-get "${opts[@]}" -q source "$name=$try" >"$apt/source-$name.log" 2>&1); then
        got=$try
        break
      fi
    done
    [ -n "$got" ] || { echo "$tag: cannot fetch the source of $name $v" >&2; cat "$apt/source-$name.log" >&2; exit 1; }
    echo "$v" >"$dir/src/$name.version"
  done
}
