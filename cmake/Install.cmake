# What `cmake --install` lays out under any prefix, and the Debian package
# `cpack -G DEB` makes of it (installed under /usr):
#   bin/                 apphost, appserver, cot-demodata
#   lib/cot09900/        the platform packages, cot_wire and the module
#   share/doc/cot09900/  README and docs
#   share/applications/, share/icons/   the desktop entry and its icon
#   lib/systemd/system/  the appserver service unit, and its template of one
#                        instance per port (cot09900-appserver@PORT)
#   etc/cot09900/        apphost.ini (/etc/cot09900 under /usr)
set(COT_PRODUCT_LIBRARIES _rtl cot_wire _db _vcl _lum _frm _qr _lib _ger PKG_COT09900)
install(TARGETS apphost appserver cot-demodata RUNTIME DESTINATION bin)
install(TARGETS ${COT_PRODUCT_LIBRARIES} LIBRARY DESTINATION ${COT_INSTALL_LIBDIR})
install(FILES README.md DESTINATION share/doc/cot09900)
install(DIRECTORY docs/ DESTINATION share/doc/cot09900)
install(FILES packaging/cot09900.desktop DESTINATION share/applications)
install(FILES packaging/cot09900.svg DESTINATION share/icons/hicolor/scalable/apps)
install(CODE "set(COT_PACKAGING_DIR \"${PROJECT_SOURCE_DIR}/packaging\")
set(COT_BINARY_DIR \"${PROJECT_BINARY_DIR}\")")
install(SCRIPT packaging/InstallSettings.cmake)

set(CPACK_PACKAGE_NAME cot09900)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Consulta de CHT: desktop host, application server and module")
set(CPACK_PACKAGE_CONTACT "Cot09900 developers <cot09900@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
# Plugins Qt loads at run time, which no ELF dependency names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, libqt6sql6-sqlite, libqt6sql6-psql, qt6-translations-l10n, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/packaging/debian/postinst;${PROJECT_SOURCE_DIR}/packaging/debian/prerm;${PROJECT_SOURCE_DIR}/packaging/debian/postrm;${PROJECT_SOURCE_DIR}/packaging/debian/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_GENERATOR DEB)
include(CPack)
