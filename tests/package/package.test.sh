#!/usr/bin/env bash
# The Debian package: built from this build tree, checked by lintian,
# unpacked into a throw-away root, and its commands run as an administrator
# and the desktop menu would run them. Needs the environment of ./test and
# VEKS_BUILD_DIR.
set -euo pipefail

# shellcheck source=tests/db/fixtures/tap.sh

source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
work=$(mktemp -d)
central_db="package_$$"
program=
trap 'if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi; dropdb --if-exists "$central_db"; rm -rf "$work"' EXIT

yes_no() { if "$@" >/dev/null; then echo yes; else echo no; fi; }

(cd "$VEKS_BUILD_DIR" && cpack -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/cpack/veks_*.deb)
ddeb=$(ls "$work"/cpack/veks-dbgsym_*.ddeb)

# Every error and warning counts, of both packages.
lint=$(lintian --pedantic --info "$deb" "$ddeb" 2>/dev/null || true)
check "lintian finds no error and no warning" "" "$(grep -E '^[EW]: ' <<<"$lint" || true)"
check "the debug symbols belong to this version of the program" "veks (= 1.0.0)" "$(dpkg-deb -f "$ddeb" Depends)"

depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libqt6widgets6 libqt6sql6-odbc libqt6printsupport6 libqt6svg6 qt6-translations-l10n unixodbc \
    odbc-postgresql libpq5 fonts-liberation2; do
    check "the package depends on $package" yes "$(yes_no grep -q "\\b$package\\b" <<<"$depends")"
done
check "nothing of the build is a dependency" "" "$(grep -oE '[a-z0-9.+-]*-dev\b' <<<"$depends" || true)"
check "without cups the print dialog offers only a PDF file, so it is suggested, as are the failover formation and the backups on the database hosts" \
    "cups, postgresql-15-auto-failover, pgbackrest" "$(dpkg-deb -f "$deb" Suggests)"
check "the site's templates are conffiles" \
    "/etc/veks/reports/Reestr.fr3 /etc/veks/reports/Svodka.fr3 /etc/veks/reports/Waybill_4.fr3 /etc/veks/reports/Waybill_8.fr3" \
    "$(dpkg-deb -I "$deb" conffiles | sort | tr '\n' ' ' | sed 's/ $//')"

root=$work/root
dpkg -x "$deb" "$root"
for file in usr/bin/veks usr/bin/veks-report usr/bin/veks-import usr/share/veks/reports/Waybill_4.fr3 usr/share/veks/reports/Waybill_8.fr3 \
    usr/share/veks/reports/Reestr.fr3 etc/veks/reports/Waybill_4.fr3 usr/share/applications/veks.desktop \
    usr/share/icons/hicolor/scalable/apps/veks.svg usr/share/icons/hicolor/48x48/apps/veks.png \
    usr/share/veks/database/postgresql/001_users.sql usr/share/doc/veks/copyright usr/share/doc/veks/changelog.gz \
    usr/share/man/man1/veks.1.gz usr/share/man/man1/veks-report.1.gz usr/share/man/man1/veks-central-db.1.gz \
    usr/share/man/man1/veks-add-workstation.1.gz usr/share/man/man1/veks-import.1.gz; do
    check "the package holds /$file" yes "$(yes_no test -f "$root/$file")"
done
check "the changelog names the version" "veks (1.0.0) stable; urgency=medium" "$(zcat "$root/usr/share/doc/veks/changelog.gz" | head -n 1)"
check "the menu entry starts the program in the user's folder" "Exec=veks --user-folder" \
    "$(grep '^Exec=' "$root/usr/share/applications/veks.desktop")"
check "the menu entry has keywords" yes "$(yes_no grep -q '^Keywords=' "$root/usr/share/applications/veks.desktop")"
check "the installed program tells its version" "veks 1.0.0" "$("$root/usr/bin/veks" --version)"
check "so does the installed report program" "veks-report 1.0.0" "$("$root/usr/bin/veks-report" --version)"
check "and the import command" "veks-import 1.0.0" "$("$root/usr/bin/veks-import" --version)"
check "the package depends on the workbook libraries" yes \
    "$(yes_no sh -c "dpkg-deb -f '$deb' Depends | grep -q libzip4 && dpkg-deb -f '$deb' Depends | grep -q libxlsxwriter")"
for command in veks veks-report veks-import veks-central-db veks-add-workstation; do
    for option in --help -h; do
        status=0
        usage=$("$root/usr/bin/$command" "$option" 2>/dev/null) || status=$?
        check "$command $option prints its usage and succeeds" "usage: $command 0" \
            "$(head -n 1 <<<"$usage" | cut -d ' ' -f 1,2) $status"
    done
done

# The installation check as an administrator runs it over ssh: no display,
# a home without the program's folders, which it must leave as it is.
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
installed() { (cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_STATE_HOME -u XDG_CONFIG_HOME \
    HOME="$home" XDG_RUNTIME_DIR="$work/runtime" "$root/usr/bin/veks" "$@"); }
status=0
report=$(installed --user-folder --check-installation) || status=$?
check "the check needs no display and says the installation is ready" "ready 0" "$(tail -n 1 <<<"$report") $status"
check "it creates no file" "" "$(cd "$home" && find . -mindepth 1)"
mkdir "$work/plain"
(cd "$work/plain" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/runtime" \
    "$root/usr/bin/veks" --check-installation >/dev/null) || true
check "nor in the folder it is started in" "" "$(cd "$work/plain" && find . -mindepth 1)"
check "it reads the settings the program would create" \
    "settings file: $home/.config/veks/Project_VEKS.INI (missing: the program creates it at its first start)" \
    "$(grep '^settings file' <<<"$report")"
check "the program finds Qt's translations" "Qt translation: Yes/No read Да/Нет (found)" \
    "$(grep '^Qt translation' <<<"$report")"
check "the program finds the ODBC driver of Qt" "database driver QODBC: found" "$(grep '^database driver' <<<"$report")"
check "the program reaches the database" "database connection: answers" "$(grep '^database connection' <<<"$report")"
check "it finds the installed report program" "report program: $root/usr/bin/veks-report (found)" \
    "$(grep '^report program' <<<"$report")"
check "the site's templates come before the package's" "$root/etc/veks/reports/Waybill_4.fr3 (found)" \
    "$(grep '^report template: .*Waybill_4' <<<"$report" | sed 's/^report template: //')"
check "it checks every template the program prints with" "Reestr.fr3 Svodka.fr3 Waybill_4.fr3 Waybill_8.fr3" \
    "$(grep '^report template: .* (found)$' <<<"$report" | sed 's|.*/\([^/]*\) (found)$|\1|' | sort | xargs)"
mkdir -p "$home/.config/veks/reports"
cp "$root/usr/share/veks/reports/Reestr.fr3" "$home/.config/veks/reports/"
check "the user's own template comes first" "report template: $home/.config/veks/reports/Reestr.fr3 (found)" \
    "$(installed --user-folder --check-installation | grep '^report template: .*Reestr' || true)"
rm -r "$home/.config"

# A settings file of the old folder is read by the check, which moves
# nothing, and it names a data source that is not there.
mkdir -p "$home/.local/share/veks"
printf '%s\r\n%s\r\n%s\r\n' "$root/usr/bin" "$root/usr/share/veks/reports" no_such_data_source \
    >"$home/.local/share/veks/Project_VEKS.INI"
status=0
report=$(installed --user-folder --check-installation) || status=$?
check "without a database the installation is not ready" "not ready 1" "$(tail -n 1 <<<"$report") $status"
check "the driver says why" yes "$(yes_no grep -q '^database connection: NO ANSWER: .*Data source name not found' <<<"$report")"
check "the old folder's settings are read" "settings file: $home/.local/share/veks/Project_VEKS.INI (found)" \
    "$(grep '^settings file' <<<"$report")"
check "and left where they are" "" "$(cd "$home" && { find .config -mindepth 1 2>/dev/null || true; })"

# Started from the menu, the program moves them to the new folder.
(cd / && env -u XDG_STATE_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=offscreen "$root/usr/bin/veks" --user-folder >/dev/null 2>&1) &
program=$!
for _ in $(seq 50); do
    grep -qs 'started in' "$home/.local/state/veks/veks.log" && break
    sleep 0.1
done
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
program=
check "the program moves the old settings file to ~/.config/veks" "yes no" \
    "$(yes_no test -f "$home/.config/veks/Project_VEKS.INI") $(yes_no test -f "$home/.local/share/veks/Project_VEKS.INI")"
check "its log holds the move and the connection failure" "yes yes" \
    "$(yes_no grep -q 'settings file moved' "$home/.local/state/veks/veks.log") $(yes_no grep -q 'no connection: .*Data source name not found' "$home/.local/state/veks/veks.log")"

# The administrator's command works from where the package puts it, with the
# schema files the package holds.
answer=$(printf 'chief\nпароль\nпароль\n' | "$root/usr/bin/veks-central-db" \
    --host "$PGHOST" --port "$PGPORT" --admin "$PGUSER" --database "$central_db" 2>&1 || true)
check "the installed veks-central-db sets up a central database" "Database    = $central_db" \
    "$(grep '^Database' <<<"$answer")"
tap_finish
