#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache
    lld            # the linker: the test binaries link several times faster with it
    libsqlite3-dev libicu-dev libssl-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libcairo2-dev libpango1.0-dev libpng-dev libjpeg-dev libgif-dev libtiff-dev zlib1g-dev
    libfontconfig-dev  # which installed face draws a family, and whether it holds a script (platform/viewkit)
    libxslt1-dev   # style sheets of XML imports and exports (platform/ovengine)
    libexpat1-dev libboost-regex-dev libxlsxwriter-dev unzip
    poppler-utils  # the printing tests read the printed PDFs with pdfinfo and pdftotext
    xlsx2csv       # the workbook run's test reads the saved workbook back with it
    librsvg2-bin   # the SVG reader's test compares its icons with rsvg-convert's (tests only)
    libwmf-dev     # the tests read the Windows metafiles the program writes back with libwmf (tests only)
    fonts-dejavu-core fonts-wqy-microhei fonts-hosny-amiri fonts-noto-color-emoji
    fonts-noto-cjk  # the faces Japanese, Chinese and Korean input falls back to
    libgtk-3-dev   # the desktop front (platform/display)
    libcurl4-openssl-dev  # mail sent straight to an SMTP server (platform/mailkit), XML from HTTP addresses (platform/ovengine)
    xvfb xauth xdotool x11-apps xclip  # the desktop tests: a server, real input, screenshots, the clipboard
    openbox        # ... and a window manager, as a person's desktop has
    libxfixes-dev  # ... and the pointer shape shown
    x11-xkb-utils  # ... and a keyboard with AltGr and dead keys (setxkbmap)
    libxkbcommon-dev xkb-data  # keyboard layouts: keymaps compiled from the XKB configuration (platform/win)
    libglib2.0-dev # the session bus (platform/sessionbus, GDBus)
    dbus-daemon libglib2.0-bin  # the tests' own session bus, and gdbus calling the program on it
    libatk1.0-dev  # the windows' accessible trees handed to the desktop (platform/display, through GTK)
    at-spi2-core libatspi2.0-dev  # the desktop's accessibility bus, and the test reading the tree on it
    libhunspell-dev hunspell-en-us hunspell-en-gb  # the spelling engine (platform/spellkit) and its dictionaries
    libcups2-dev   # the machine's printers and their print jobs (platform/win)
    cups-daemon cups-client cups-filters printer-driver-cups-pdf  # the printing tests' own scheduler and queues
    unixodbc-dev   # ODBC data sources imported from (platform/ovengine)
    libsqliteodbc  # ... the SQLite driver of the build's sample data source and of the tests
    odbc-postgresql postgresql  # ... the PostgreSQL driver, and the server the tests start for it
    libzip-dev     # workbooks imported are zip archives (platform/ovengine)
    libfreexl-dev  # ... and older .xls workbooks are read through FreeXL (platform/ovengine)
    libwebkit2gtk-4.1-dev  # the browser control of web viewers (platform/webkit)
    libsoup-3.0-dev  # ... and the pages its tests serve themselves
    adwaita-icon-theme  # file-type icons of container web pages
    libpq-dev      # hosted files live in PostgreSQL databases (platform/dbcore); the tests start postgresql
    libldap-dev slapd ldap-utils  # hosts looked up in a directory; the tests start their own slapd
    libavahi-client-dev  # hosts found on the local network (DNS-SD)
    openssl        # the browser control's tests make a certificate for their own TLS server
)

# The benchmarks compare with Debian's sqlite3 shell (OV_BUILD_BENCH=ON ./scripts/deps.sh).
if [[ "${OV_BUILD_BENCH:-OFF}" == "ON" ]]; then
    packages+=(sqlite3)
    packages+=(libxtst-dev libxdamage-dev)  # display_bench presses keys and watches what the server is shown
fi

# The fuzz targets are built with clang's libFuzzer (OV_FUZZ=ON ./scripts/deps.sh, run by scripts/fuzz.sh).
if [[ "${OV_FUZZ:-OFF}" == "ON" ]]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
