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
trap 'if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi; dropdb --if-exists "$central_db"
    dropdb --if-exists "${central_db}_empty"; rm -rf "$work"' EXIT

yes_no() { if "$@" >/dev/null; then echo yes; else echo no; fi; }

(cd "$VEKS_BUILD_DIR" && cpack -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/cpack/veks_*.deb)
ddeb=$(ls "$work"/cpack/veks-dbgsym_*.ddeb)

# Every tag lintian has to say of both packages, down to the informational
# ones, counts, but for these:
#  - veks-dbgsym's documentation is a link to that of veks, which lintian
#    cannot look into from the one package;
#  - veks, veks-report and veks-import are compiled with _FORTIFY_SOURCE=2 of
#    dpkg-buildflags, but each of their calls that has a checked variant
#    (memcpy, read, ...) copies into memory whose size the compiler cannot
#    know, or knows to be large enough, so none is made a checked one, which
#    is all lintian looks for;
#  - most of /usr/share is the operator's manual, its pictures and its PDF,
#    which F1 opens: part of the program, not documentation a site may leave
#    out, and a package of its own would only matter to an archive of many
#    architectures, which this package is not built for; for the same reason
#    its HTML lies in /usr/share/veks/manual (where F1 reads it, also on a
#    site that leaves /usr/share/doc out), with a link from /usr/share/doc/veks.
allowed=(
    "I: veks-dbgsym: cannot-check-whether-usr-share-doc-symlink-points-to-foreign-package"
    "I: veks: hardening-no-fortify-functions [usr/bin/veks]"
    "I: veks: hardening-no-fortify-functions [usr/bin/veks-import]"
    "I: veks: hardening-no-fortify-functions [usr/bin/veks-report]"
    "I: veks: package-contains-documentation-outside-usr-share-doc [usr/share/veks/manual/index.html]"
)
# The size and share of /usr/share change with every picture of the manual.
lint_size_tag='^I: veks: arch-dep-package-has-big-usr-share [0-9]+kB [0-9]+%$'
lint=$(lintian --pedantic --info --display-info "$deb" "$ddeb" 2>/dev/null | grep -E '^[EWIPX]: ' || true)
check "lintian -I reports no tag but those listed with their reason" "" \
    "$(grep -vxF -f <(printf '%s\n' "${allowed[@]}") <<<"$lint" | grep -vE "$lint_size_tag" || true)"

# One version everywhere: the package's, the program's, the changelog's and
# the exact one the debug symbols need; the release of CMakeLists.txt and the
# commits since it, which only grow.
version=$(dpkg-deb -f "$deb" Version)
release=$(sed -n 's/^project(veks VERSION \([0-9.]*\) .*/\1/p' "$VEKS_SOURCE_DIR/CMakeLists.txt")
since=$(git -C "$VEKS_SOURCE_DIR" rev-list --count "$(git -C "$VEKS_SOURCE_DIR" describe --tags --abbrev=0 --match "v$release" 2>/dev/null \
    || git -C "$VEKS_SOURCE_DIR" log -1 --format=%H "-Sproject(veks VERSION $release " -- CMakeLists.txt)..HEAD")
expected=$release
[ "$since" = 0 ] || expected=$release+$since
check "the version is the release and the commits since its tag" "$expected" "$version"
check "the debug symbols belong to exactly this version of the program" "veks (= $version)" "$(dpkg-deb -f "$ddeb" Depends)"
check "the debug files are not executable" "" \
    "$(dpkg-deb -c "$ddeb" | awk '$1 ~ /^-/ && $1 ~ /x/ {print $6}')"
check "libpq5 is named once in Depends" 1 "$(dpkg-deb -f "$deb" Depends | grep -o '\blibpq5\b' | wc -l)"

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
    usr/share/man/man1/veks-add-workstation.1.gz usr/share/man/man1/veks-import.1.gz \
    usr/share/man/man1/veks-formation.1.gz usr/share/man/man1/veks-backup.1.gz usr/share/man/man1/veks-restore.1.gz \
    usr/share/man/man1/veks-retention.1.gz usr/share/veks/tools/setup/usage.sh \
    usr/share/veks/tools/setup/backup_status.sh usr/share/veks/manual/index.html \
    usr/share/veks/manual/images/main.png usr/share/doc/veks/veks-manual.pdf; do
    check "the package holds /$file" yes "$(yes_no test -f "$root/$file")"
done
check "the manual's HTML is linked from the documentation" "../../veks/manual" "$(readlink "$root/usr/share/doc/veks/manual")"
check "the manual's pictures are all there" "" "$(grep -o 'src="images/[^"]*"' "$root/usr/share/veks/manual/index.html" \
    | sed 's/^src="//; s/"$//' | while read -r image; do [ -s "$root/usr/share/veks/manual/$image" ] || echo "$image"; done)"
check "the changelog names the version" "veks ($version) stable; urgency=medium" \
    "$(zcat "$root/usr/share/doc/veks/changelog.gz" | head -n 1)"
check "and is dated at the commit" "$(date -u -R -d "@$(git -C "$VEKS_SOURCE_DIR" log -1 --format=%ct)" | sed 's/+0000$//')" \
    "$(zcat "$root/usr/share/doc/veks/changelog.gz" | sed -n 's/^ -- .*>  \(.*\)+0000$/\1/p')"
check "the menu entry starts the program in the user's folder" "Exec=veks --user-folder" \
    "$(grep '^Exec=' "$root/usr/share/applications/veks.desktop")"
check "the menu entry has keywords" yes "$(yes_no grep -q '^Keywords=' "$root/usr/share/applications/veks.desktop")"
check "the installed program tells its version" "veks $version" "$("$root/usr/bin/veks" --version)"
check "so does the installed report program" "veks-report $version" "$("$root/usr/bin/veks-report" --version)"
check "and the import command" "veks-import $version" "$("$root/usr/bin/veks-import" --version)"
check "the package depends on the workbook libraries" yes \
    "$(yes_no sh -c "dpkg-deb -f '$deb' Depends | grep -q libzip4 && dpkg-deb -f '$deb' Depends | grep -q libxlsxwriter")"
commands="veks veks-report veks-import veks-central-db veks-add-workstation veks-formation veks-backup veks-restore
    veks-retention"
for command in $commands; do
    for option in --help -h; do
        status=0
        usage=$("$root/usr/bin/$command" "$option" 2>/dev/null) || status=$?
        check "$command $option prints its usage and succeeds" "usage: $command 0" \
            "$(head -n 1 <<<"$usage" | cut -d ' ' -f 1,2) $status"
    done
    check "$command has a manual page" yes "$(yes_no test -f "$root/usr/share/man/man1/$command.1.gz")"
done
# A wrong argument: the usage on standard error and exit status 2, but for
# veks-report, whose exit statuses say what failed (1 a wrong command line).
for command in $commands; do
    expected=2
    [ "$command" = veks-report ] && expected=1
    status=0
    errors=$("$root/usr/bin/$command" --no-such-option 2>&1 >/dev/null) || status=$?
    check "$command refuses a wrong argument with its usage" "$expected yes" \
        "$status $(yes_no grep -q "usage: $command\|Использование: $command" <<<"$errors")"
done
status=0
errors=$("$root/usr/bin/veks-report" 2>&1 >/dev/null) || status=$?
check "veks-report without arguments prints what --help prints, and fails" "1 yes" \
    "$status $(yes_no test "$errors" = "$("$root/usr/bin/veks-report" --help)")"

# The installation check as an administrator runs it over ssh: no display,
# a home without the program's folders, which it must leave as it is.
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
installed() { (cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_STATE_HOME -u XDG_CONFIG_HOME \
    HOME="$home" XDG_RUNTIME_DIR="$work/runtime" "$root/usr/bin/veks" "$@"); }
# The driver's entry turns its communication log on, as Debian's does: with
# it isql leaves a log, the program none.
drivers=$work/drivers
mkdir -p "$drivers/logs"
sed -e 's/^CommLog *=.*/CommLog = 1/' "$ODBCSYSINI/odbcinst.ini" >"$drivers/odbcinst.ini"
echo "Logdir      = $drivers/logs" >>"$drivers/odbcinst.ini"
echo "SELECT 1" | ODBCSYSINI=$drivers isql -b to_VEKS >/dev/null
check "a driver entry with CommLog=1 makes the driver log" yes "$(yes_no test -n "$(ls -A "$drivers/logs")")"
rm -f "$drivers/logs"/*
status=0
report=$(ODBCSYSINI=$drivers installed --user-folder --check-installation) || status=$?
check "the check needs no display and says the installation is ready" "ready 0" "$(tail -n 1 <<<"$report") $status"
check "it creates no file" "" "$(cd "$home" && find . -mindepth 1)"
check "nor does the driver log, whatever its entry says" "" "$(ls -A "$drivers/logs")"
schema=$(sed -n 's/^version //p' "$VEKS_SOURCE_DIR/database/postgresql/schema-version")
serves=$(sed -n 's/^serves //p' "$VEKS_SOURCE_DIR/database/postgresql/schema-version")
check "it reports the database's schema version and the program's" \
    "database schema: version $schema (serves programs of $serves to $schema; this program: $schema)" \
    "$(grep '^database schema' <<<"$report")"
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
# A database without the program's schema: the check says so and is not ready.
createdb "${central_db}_empty"
mkdir "$work/empty"
printf '%s\r\n%s\r\n%s\r\n' "$root/usr/bin" "$root/usr/share/veks/reports" "DSN=to_VEKS;Database=${central_db}_empty" \
    >"$work/empty/Project_VEKS.INI"
status=0
answer=$(cd "$work/empty" && env -u DISPLAY XDG_RUNTIME_DIR="$work/runtime" "$root/usr/bin/veks" --check-installation) || status=$?
check "without the schema the installation is not ready" "not ready 1" "$(tail -n 1 <<<"$answer") $status"
check "and the check says what is missing" \
    "database schema: MISSING (this program needs version $schema): set up the database or bring it up to date with veks-central-db" \
    "$(grep '^database schema' <<<"$answer")"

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

# Started from the menu, the program moves them to the new folder. The
# subshell becomes the program (exec), so that $! is the program to stop.
(cd / && exec env -u XDG_STATE_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$work/runtime" \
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
