# What `cmake --install` puts where, and the Debian package CPack makes of it:
#   bin/veks                           the program (veks-report beside it)
#   share/veks/database/postgresql/    the schema files
#   share/veks/tools/setup/            the scripts that set up a central database
#   share/applications/veks.desktop    the desktop menu entry
#   share/icons/hicolor/scalable/apps/veks.svg

install(DIRECTORY ${CMAKE_SOURCE_DIR}/database/postgresql/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/veks/database/postgresql
    FILES_MATCHING PATTERN "*.sql")
install(PROGRAMS
    ${CMAKE_SOURCE_DIR}/tools/setup/central-db.sh
    ${CMAKE_SOURCE_DIR}/tools/setup/add-workstation.sh
    DESTINATION ${CMAKE_INSTALL_DATADIR}/veks/tools/setup)
install(FILES
    ${CMAKE_SOURCE_DIR}/tools/setup/odbc.sh
    ${CMAKE_SOURCE_DIR}/tools/setup/schema.sh
    ${CMAKE_SOURCE_DIR}/tools/setup/schema_drop.sql
    DESTINATION ${CMAKE_INSTALL_DATADIR}/veks/tools/setup)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/veks.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veks)
set(CPACK_PACKAGE_VENDOR "veks maintainers")
set(CPACK_PACKAGE_CONTACT "veks maintainers <maintainers@users.noreply.c-seed-91f4a4a5.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop program of a rail loading rack for dark petroleum products")
set(CPACK_PACKAGE_DESCRIPTION "Учет налива темных нефтепродуктов: catalogs of the rack, loading operations \
with the preset mass, waybills and registries, the archive and the journal of the rack's control system. \
It reaches its database through an ODBC data source.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# What the program needs at run time, plugins and translations included,
# which no link dependency would name; nothing of the build.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6sql6 (>= 6.4), \
libqt6sql6-odbc (>= 6.4), libqt6printsupport6 (>= 6.4), libqt6svg6 (>= 6.4), qt6-qpa-plugins, \
qt6-translations-l10n, unixodbc, odbc-postgresql, libpq5, fonts-liberation2")
# For the administrator's scripts of share/veks/tools/setup.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql-client, perl")
include(CPack)
