# shellcheck shell=bash
# Debian packages that building, running and testing the program need.
# Sourced by ./run and ./test.

veks_packages=(
    cmake g++ make pkg-config dpkg-dev file lintian ccache
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-charts-dev libqt6sql6-odbc qt6-translations-l10n libgl-dev
    unixodbc unixodbc-dev odbc-postgresql libpq-dev libssl-dev openssl libgmp-dev libzip-dev libxlsxwriter-dev
    postgresql postgresql-contrib postgresql-15-pgtap libtap-parser-sourcehandler-pgtap-perl
    postgresql-15-auto-failover postgresql-15-cron pgbackrest iproute2 procps jq
    fonts-liberation2 poppler-utils perl debootstrap
    # The operator's manual: Markdown to HTML, the PDF with Russian hyphenation,
    # and the screen with a window manager its screenshots are taken on.
    python3-markdown weasyprint hyphen-ru xvfb openbox x11-utils
)

# Installs what is missing when root; otherwise prints the command and fails.
ensure_packages() {
    local missing=() pkg
    for pkg in "${veks_packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them as root with:" >&2
        echo "  apt-get install ${missing[*]}" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}
