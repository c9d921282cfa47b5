# Debian package: scripts/paquete.sh runs "cpack -G DEB" on a Release build.
set(CPACK_PACKAGE_NAME marcora)
set(CPACK_PACKAGE_VENDOR Ortivex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Ortivex <soporte@ortivex.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Control de tiempo y asistencia del personal")
# Debian's lines of the long description stay within 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Marcora mantiene los catálogos de empleados y horarios, importa las marcas\n\
de los relojes checadores, analiza la asistencia de cada empleado y día,\n\
imprime reportes y exporta a nómina. Varias estaciones comparten una base de\n\
datos SQLite o un servidor PostgreSQL.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package's own revision of the program's version ("3.4.13.0-1"), as in its changelog.
set(CPACK_DEBIAN_PACKAGE_RELEASE ${MARCORA_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.ortivex.com/")
# Libraries the binaries link come from dpkg-shlibdeps; what Qt loads as plugins (database drivers,
# the display plugin) does not show there and is named by hand, and so are Qt's own Spanish texts
# (qtbase_es.qm), loaded at start for the file, print and message dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, fonts-dejavu-core, bash-completion")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
