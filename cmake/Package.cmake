# One install layout: the program, the project's shared libraries and the tips in one folder (each
# finds the others through the run path $ORIGIN), a desktop entry and its icon. `cpack -G DEB` in
# the build folder makes the Debian package of it, system-wide under a prefix of its own. The
# installer TelvarUpdate is not in it: dpkg updates the package.
set(TELVAR_PACKAGE_PREFIX /opt/telvarsql)
# The installed program keeps its data in each user's folder, whoever runs it.
target_compile_definitions(telvar_platform PRIVATE TELVAR_PACKAGE_PREFIX="${TELVAR_PACKAGE_PREFIX}")
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX ${TELVAR_PACKAGE_PREFIX} CACHE PATH "Install folder" FORCE)
endif()

install(TARGETS TelvarSQL telvar_platform telvar_ado telvar_basic telvar_workbook telvar_reportctl TsrAdoDB356 TsrApp356
  RUNTIME DESTINATION . LIBRARY DESTINATION .)
install(FILES main/resources/configapp/TIPOFDAY.TXT DESTINATION .)
set(TELVAR_PROGRAM_FOLDER ${TELVAR_PACKAGE_PREFIX})
configure_file(main/resources/configapp/telvarsql.desktop ${CMAKE_BINARY_DIR}/telvarsql.desktop @ONLY)
# Where the desktop looks for them, whatever the prefix.
install(FILES ${CMAKE_BINARY_DIR}/telvarsql.desktop DESTINATION /usr/share/applications)
install(FILES main/resources/configapp/telvarsql.png DESTINATION /usr/share/icons/hicolor/64x64/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telvarsql)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR TelvarSQL)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Business management for small Colombian companies on MariaDB")
set(CPACK_PACKAGING_INSTALL_PREFIX ${TELVAR_PACKAGE_PREFIX})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER TelvarSQL)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Libraries from dpkg-shlibdeps; what is only loaded at run time (the ODBC driver, Qt's platform
# plugins, Qt's Spanish texts, the fonts reports are laid out in) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "odbc-mariadb, qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation2, fonts-crosextra-carlito")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# The driver's registration with unixODBC when nothing made it, taken back on removal.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_LIST_DIR}/debian/postinst;${CMAKE_CURRENT_LIST_DIR}/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
