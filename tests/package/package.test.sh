#!/usr/bin/env bash
# The Debian package: built from this build tree, unpacked into a throw-away
# root, and its program started as the desktop menu starts it. Needs the
# environment of ./test and VEKS_BUILD_DIR.
set -euo pipefail

source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
work=$(mktemp -d)
central_db="package_$$"
trap 'dropdb --if-exists "$central_db"; rm -rf "$work"' EXIT

(cd "$VEKS_BUILD_DIR" && cpack -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/cpack/veks_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6sql6-odbc libqt6printsupport6 libqt6svg6 qt6-translations-l10n unixodbc \
    odbc-postgresql libpq5 fonts-liberation2; do
    check "the package depends on $package" yes "$(grep -q "\\b$package\\b" <<<"$depends" && echo yes || echo no)"
done
check "nothing of the build is a dependency" "" "$(grep -oE '[a-z0-9.+-]*-dev\b' <<<"$depends" || true)"

root=$work/root
dpkg -x "$deb" "$root"
for file in usr/bin/veks usr/bin/veks-report usr/share/veks/reports/Waybill_4.fr3 usr/share/veks/reports/Waybill_8.fr3 \
    usr/share/veks/reports/Reestr.fr3 usr/share/applications/veks.desktop usr/share/icons/hicolor/scalable/apps/veks.svg \
    usr/share/veks/database/postgresql/001_users.sql usr/share/veks/tools/setup/central-db.sh; do
    check "the package holds /$file" yes "$([ -f "$root/$file" ] && echo yes || echo no)"
done
check "the menu entry starts the program in the user's folder" "Exec=veks --user-folder" \
    "$(grep '^Exec=' "$root/usr/share/applications/veks.desktop")"
check "the installed program tells its version" "veks 1.0.0" "$("$root/usr/bin/veks" --version)"
check "so does the installed report program" "veks-report 1.0.0" "$("$root/usr/bin/veks-report" --version)"

# Started from the menu: no working folder of its own, a home without the
# program's folder yet.
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
report=$(cd / && HOME=$home XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen \
    "$root/usr/bin/veks" --user-folder --check-installation || true)
settings=$home/.local/share/veks/Project_VEKS.INI
check "the settings file appears in the user's folder" yes "$([ -f "$settings" ] && echo yes || echo no)"
check "it names the installed report program's folder" "$root/usr/bin" "$(sed -n 1p "$settings" | tr -d '\r')"
check "it names the installed templates" "$root/usr/share/veks/reports" "$(sed -n 2p "$settings" | tr -d '\r')"
check "it names the data source" "to_VEKS" "$(sed -n 3p "$settings" | tr -d '\r')"
check "the program finds Qt's translations" "Qt translation: Yes/No read Да/Нет (found)" \
    "$(grep '^Qt translation' <<<"$report")"
check "the program finds the ODBC driver of Qt" "database driver QODBC: found" "$(grep '^database driver' <<<"$report")"
check "the program reaches the database" "database connection: answers" "$(grep '^database connection' <<<"$report")"
check "it finds the installed report program" "report program: $root/usr/bin/veks-report (found)" \
    "$(grep '^report program' <<<"$report")"
check "it finds the installed templates" 3 "$(grep -c '^report template: .*(found)' <<<"$report")"
check "the installation is ready" ready "$(tail -n 1 <<<"$report")"

# Started again, the file stays as it is.
printf 'c:\r\nd:\r\nto_VEKS\r\n' >"$settings"
(cd / && HOME=$home XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen \
    "$root/usr/bin/veks" --user-folder --check-installation >/dev/null || true)
check "a settings file that is there is never written" "c: d: to_VEKS" "$(tr -d '\r' <"$settings" | tr '\n' ' ' | sed 's/ $//')"

# The administrator's script works from where the package puts it, with the
# schema files the package holds.
answer=$(printf 'chief\nпароль\nпароль\n' | "$root/usr/share/veks/tools/setup/central-db.sh" \
    --host "$PGHOST" --port "$PGPORT" --admin "$PGUSER" --database "$central_db" 2>&1 || true)
check "the installed central-db.sh sets up a central database" "Database    = $central_db" \
    "$(grep '^Database' <<<"$answer")"
tap_finish
