# Installing the game under a prefix by the GNU install directories, and its Debian package.
include(GNUInstallDirs)

set(DRUVEN_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/druven2002)

if(TARGET druven2002)
  install(TARGETS druven2002 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
foreach(folder pict cards music data)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/${folder} DESTINATION ${DRUVEN_INSTALL_DATADIR} OPTIONAL)
endforeach()
install(FILES packaging/druven2002.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/org.druven.druven2002.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/druven2002.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}/druven2002.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps OPTIONAL)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME druven2002)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "DRUVEN 2002 team <team@druven.local>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "point-and-click adventure game about an oral exam")
set(CPACK_PACKAGE_DESCRIPTION "A student who remembered only this morning that the oral exam is today\nmust get through it with the best mark he can. All texts are in Russian.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The music needs a General MIDI soundfont at run time.
# FluidSynth is opened by name when the music starts, so the library is named here too.
# The windows are drawn in DejaVu Sans (the game's own font configuration).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfluidsynth3, fonts-dejavu-core, timgm6mb-soundfont | fluid-soundfont-gm | musescore-general-soundfont-small")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

if(TARGET druven2002)
  find_program(DPKG_DEB dpkg-deb)
  if(DPKG_DEB)
    add_test(NAME package.install_and_deb COMMAND ${PROJECT_SOURCE_DIR}/tests/package/package_test.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(package.install_and_deb PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
  endif()
endif()
