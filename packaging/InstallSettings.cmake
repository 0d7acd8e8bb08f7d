# Runs at install time, so the settings file and the service unit name the
# programs where they really are installed. Under the /usr prefix settings
# go to /etc and data to /var/lib, as the file-system hierarchy has it; any
# other prefix keeps both inside itself.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(etc "/etc")
    set(COT_STATE_DIR "/var/lib/cot09900")
else()
    set(etc "${CMAKE_INSTALL_PREFIX}/etc")
    set(COT_STATE_DIR "${CMAKE_INSTALL_PREFIX}/var/lib/cot09900")
endif()
set(COT_ETC_DIR "${etc}/cot09900")
set(COT_BIN_DIR "${CMAKE_INSTALL_PREFIX}/bin")
set(COT_DOC_DIR "${CMAKE_INSTALL_PREFIX}/share/doc/cot09900")

set(generated "${COT_BINARY_DIR}/packaging")
configure_file("${COT_PACKAGING_DIR}/apphost.ini.in" "${generated}/apphost.ini" @ONLY)
set(units cot09900-appserver.service cot09900-appserver@.service)
foreach(unit IN LISTS units)
    configure_file("${COT_PACKAGING_DIR}/${unit}.in" "${generated}/${unit}" @ONLY)
endforeach()

file(INSTALL DESTINATION "${COT_ETC_DIR}" TYPE FILE FILES "${generated}/apphost.ini")
list(TRANSFORM units PREPEND "${generated}/")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" TYPE FILE FILES ${units})
file(MAKE_DIRECTORY "$ENV{DESTDIR}${COT_STATE_DIR}")
