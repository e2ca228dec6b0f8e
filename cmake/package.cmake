# The Debian package, made by CPack from the install rules (scripts/package runs it).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltrano)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The VELTRANO developers")
set(CPACK_PACKAGE_CONTACT "The VELTRANO developers <veltrano@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "monitor and control a GNSS receiver")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The stripping above leaves the compiler's notes in the programs; Debian's tools take them out.
install(CODE [[
if(CMAKE_INSTALL_DO_STRIP)
    foreach(program veltrano veltrano-cli veltrano-sim)
        execute_process(COMMAND strip --remove-section=.comment --remove-section=.note
                                "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/${program}"
                        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()
]])

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps (the web engine's symbols file adds
# its helper process, libqt6webenginecore6-bin); what Qt loads at run time as plugins, and the
# font the windows are drawn in, it cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# adduser makes the field station's system user (resources/station/postinst).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, fonts-liberation, adduser")
# The maintainer script and conffiles list as lintian wants them: root's, mode 0755 and 0644.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A secret store keeps map keys on a desktop; a headless machine running veltrano-cli has no
# use for one, and without it the program keeps a key in an owner-only file.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring | kwalletmanager, gpsd-clients")
# The long description; CPack puts the summary above it as the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "VELTRANO watches a GNSS receiver on a serial port or over TCP. It finds\n\
the baud rate, decodes NMEA 0183, BINR and BINR2, and shows the position,\n\
accuracy statistics, satellites, signal-to-noise ratios, height, a scatter\n\
plot with a sky view, maps, attitude and time marks.\n\
.\n\
It records the raw stream, plays recordings back with a seek bar, exports\n\
tracks (GPX, KML, CSV) and accuracy reports, feeds RTK corrections from an\n\
NTRIP caster to the receiver and shares the stream with other programs.\n\
.\n\
The package holds the desktop program veltrano, the headless veltrano-cli\n\
and the receiver simulator veltrano-sim, and a systemd service that runs\n\
veltrano-cli station: a receiver recorded unattended into hourly files, with\n\
a web page and Prometheus metrics.")

# The changelog a package with no Debian revision carries: one entry for this version, dated
# the release day, compressed without a time stamp so that the package stays reproducible.
execute_process(COMMAND date -u -R -d "${VELTRANO_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE VELTRANO_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(cmake/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
                   COMMAND gzip -9 -n -f -k ${PROJECT_BINARY_DIR}/changelog
                   DEPENDS ${PROJECT_BINARY_DIR}/changelog VERBATIM)
add_custom_target(veltrano_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
