# What `cmake --install` puts where, and the Debian package CPack makes of it:
#   bin/veks, bin/veks-report, bin/veks-import
#                                      the programs
#   bin/veks-central-db, bin/veks-add-workstation, bin/veks-formation,
#   bin/veks-backup, bin/veks-restore, bin/veks-retention
#                                      links to the administrator's scripts
#   share/veks/reports/                the report templates, the defaults
#   etc/veks/reports/ (/etc for /usr)  the site's copies, conffiles of the package
#   share/veks/database/postgresql/    the schema files
#   share/veks/tools/setup/            the scripts that set up a central database, its
#                                      failover formation, its backups and its retention job
#   share/man/man1/                    a manual page for each command
#   share/veks/manual/                 the operator's manual in HTML with its pictures,
#                                      which F1 opens in the program
#   share/doc/veks/                    copyright, changelog, the manual as a PDF
#                                      (veks-manual.pdf) and a link to its HTML
#   share/applications/veks.desktop    the desktop menu entry
#   share/icons/hicolor/               the icon, scalable and in PNG sizes
# A separate package, veks-dbgsym, holds the debug symbols of the programs.
# `lintian --pedantic -I` reports only the tags tests/package/package.test.sh
# lists with their reason.

install(DIRECTORY ${CMAKE_SOURCE_DIR}/database/postgresql/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/veks/database/postgresql
    FILES_MATCHING PATTERN "*.sql" PATTERN "schema-version")
install(PROGRAMS
    ${CMAKE_SOURCE_DIR}/tools/setup/central-db.sh
    ${CMAKE_SOURCE_DIR}/tools/setup/add-workstation.sh
    ${CMAKE_SOURCE_DIR}/tools/setup/formation.sh
    ${CMAKE_SOURCE_DIR}/tools/setup/backup.sh
    ${CMAKE_SOURCE_DIR}/tools/setup/restore.sh
    ${CMAKE_SOURCE_DIR}/tools/setup/retention.sh
    DESTINATION ${CMAKE_INSTALL_DATADIR}/veks/tools/setup)
install(FILES
    ${CMAKE_SOURCE_DIR}/tools/setup/cluster.sh
    ${CMAKE_SOURCE_DIR}/tools/setup/odbc.sh
    ${CMAKE_SOURCE_DIR}/tools/setup/schema.sh
    ${CMAKE_SOURCE_DIR}/tools/setup/backup_status.sh
    ${CMAKE_SOURCE_DIR}/tools/setup/usage.sh
    ${CMAKE_SOURCE_DIR}/tools/setup/schema_drop.sql
    DESTINATION ${CMAKE_INSTALL_DATADIR}/veks/tools/setup)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/veks.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The administrator's scripts as commands under their own names.
set(veks_commands central-db add-workstation formation backup restore retention)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/commands)
foreach(command ${veks_commands})
    file(CREATE_LINK ../${CMAKE_INSTALL_DATADIR}/veks/tools/setup/${command}.sh
        ${CMAKE_BINARY_DIR}/commands/veks-${command} SYMBOLIC)
    install(FILES ${CMAKE_BINARY_DIR}/commands/veks-${command} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# Manual pages and the changelog, compressed as Debian wants them.
find_program(GZIP gzip REQUIRED)
set(veks_gzipped)
foreach(page veks veks-report veks-import veks-central-db veks-add-workstation veks-formation veks-backup veks-restore
    veks-retention)
    set(VERSION ${VEKS_VERSION})
    configure_file(${CMAKE_SOURCE_DIR}/doc/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
    list(APPEND veks_gzipped ${CMAKE_BINARY_DIR}/man/${page}.1)
    install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
set(CPACK_PACKAGE_CONTACT "veks maintainers <maintainers@users.noreply.c-seed-91f4a4a5.example>")
# The commit's time (cmake/Version.cmake sets SOURCE_DATE_EPOCH).
string(TIMESTAMP veks_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
list(APPEND veks_gzipped ${CMAKE_BINARY_DIR}/doc/changelog)
foreach(file ${veks_gzipped})
    add_custom_command(OUTPUT ${file}.gz
        COMMAND ${GZIP} -9nkf ${file}
        DEPENDS ${file})
    list(APPEND veks_gzipped_outputs ${file}.gz)
endforeach()
add_custom_target(veks_gzipped ALL DEPENDS ${veks_gzipped_outputs})
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The operator's manual, as tools/manual/build makes it (the program's
# screenshots, the HTML, the PDF). The program reads the HTML from share/veks,
# not from share/doc, which a site may leave out; share/doc links to it.
install(DIRECTORY ${CMAKE_BINARY_DIR}/manual/html/ DESTINATION ${CMAKE_INSTALL_DATADIR}/veks/manual)
install(FILES ${CMAKE_BINARY_DIR}/manual/veks-manual.pdf DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/doc/links)
file(CREATE_LINK ../../veks/manual ${CMAKE_BINARY_DIR}/doc/links/manual SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/doc/links/manual DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Registered with doc-base, so that the desktop's documentation browsers list it.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/veks-manual.doc-base DESTINATION ${CMAKE_INSTALL_DATADIR}/doc-base
    RENAME veks-manual)

# The site's templates: /etc for a program in /usr, else etc under the prefix,
# decided when installing (the package installs into /usr).
file(GLOB veks_templates ${CMAKE_SOURCE_DIR}/src/report/templates/*.fr3)
install(CODE "
    if(CMAKE_INSTALL_PREFIX MATCHES \"/usr/?$\")
        string(REGEX REPLACE \"/usr/?$\" \"/etc\" veks_etc \"\${CMAKE_INSTALL_PREFIX}\")
    else()
        set(veks_etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
    endif()
    file(INSTALL ${veks_templates} DESTINATION \"\${veks_etc}/veks/reports\")
")
set(veks_conffiles "")
foreach(template ${veks_templates})
    get_filename_component(name ${template} NAME)
    string(APPEND veks_conffiles "/etc/veks/reports/${name}\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "${veks_conffiles}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veks)
set(CPACK_PACKAGE_VERSION ${VEKS_VERSION})
set(CPACK_PACKAGE_VENDOR "veks maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rail loading rack for dark petroleum products")
set(CPACK_PACKAGE_DESCRIPTION "The desktop program of a rail loading rack for dark petroleum products
(Учет налива темных нефтепродуктов): the catalogs of the rack, loading
operations with the preset mass, waybills and registries, the archive and the
journal of the rack's control system. It reaches its PostgreSQL database
through an ODBC data source.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebugSymbolsPackage.cmake)
# cpack runs apart from the configuring: it gets the commit's time too, for
# the time stamps of the packages' files.
file(WRITE ${CMAKE_BINARY_DIR}/packaging/cpack_time.cmake "set(ENV{SOURCE_DATE_EPOCH} ${VEKS_COMMIT_TIME})\n")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/cpack_time.cmake)
# The libraries the programs link (libpq5 among them) are found by
# dpkg-shlibdeps; these are what
# they load at run time (Qt's plugins and translations, the ODBC driver
# manager and the PostgreSQL driver, the fonts of the templates).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-odbc (>= 6.4), libqt6svg6 (>= 6.4), qt6-qpa-plugins, qt6-translations-l10n, \
unixodbc, odbc-postgresql, fonts-liberation2")
# For the administrator's scripts (jq reads pgBackRest's answers for the checks).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql-client, perl, jq")
# Without a print system the print dialog offers only a PDF file; on the
# database hosts: the formation that fails over and the backups.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups, postgresql-15-auto-failover, pgbackrest")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
