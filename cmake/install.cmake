# SPDX-License-Identifier: GPL-3.0-or-later
# Installing the game under a prefix by the GNU install directories. The Debian package (debian/)
# puts the program in games/ and its data in share/games/druven2002, as distributions do for games.
include(GNUInstallDirs)

if(TARGET druven2002)
  install(TARGETS druven2002 RUNTIME DESTINATION ${DRUVEN_INSTALL_BINDIR})
endif()
# locale: the English catalogue; en: the English edition's own scripts, texts and pictures.
foreach(folder pict cards music data locale en)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/${folder} DESTINATION ${DRUVEN_INSTALL_DATADIR} OPTIONAL)
endforeach()
install(FILES packaging/druven2002.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/org.druven.druven2002.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/druven2002.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}/druven2002.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps OPTIONAL)
endforeach()


if(TARGET druven2002)
  find_program(DPKG_BUILDPACKAGE dpkg-buildpackage)
  if(DPKG_BUILDPACKAGE AND DRUVEN_TESTS)
    add_test(NAME package.install_and_deb COMMAND ${PROJECT_SOURCE_DIR}/tests/package/package_test.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    set_tests_properties(package.install_and_deb PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
  endif()
endif()
