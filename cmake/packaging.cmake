# Installing, and the Debian package made from the built tree; debian/
# builds the same package from the source (dpkg-buildpackage), through
# this same installation.
include(GNUInstallDirs)
# Under the prefix's games/, where Debian keeps its games, beside the manual
# page's section 6: on the PATH Debian gives users, not root's.
set(CHIROVISTA_INSTALL_BINDIR games CACHE STRING
    "Where the program is installed, under the prefix")
install(TARGETS chirovista RUNTIME DESTINATION ${CHIROVISTA_INSTALL_BINDIR})
# Found from the program's own place: its folder's
# ../lib/chirovista/modules (a folder of its own: not one for ldconfig).
install(TARGETS chirovista_pdf chirovista_print chirovista_window
        chirovista_access
        LIBRARY DESTINATION lib/chirovista/modules)
install(FILES "${CMAKE_BINARY_DIR}/generated/chirovista.6.gz"
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES data/chirovista.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${ICON_SIZES})
  install(FILES
          "${CMAKE_BINARY_DIR}/generated/icons/${size}x${size}/chirovista.png"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES "${METAINFO}" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The same two that debhelper installs from debian/ (a native package's
# changelog is its own).
install(FILES debian/copyright "${CMAKE_BINARY_DIR}/generated/changelog.gz"
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: cpack -G DEB in a built tree. Packing installs what
# is built and builds nothing, so that a package made while tests run from
# the same tree never relinks what they are running.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(CPACK_GENERATOR DEB)
# Its fields are debian/control's (cmake/debian.cmake reads them), its
# version debian/changelog's.
set(CPACK_PACKAGE_NAME chirovista)
set(CPACK_PACKAGE_VERSION "${CHIROVISTA_PACKAGE_VERSION}")
set(CPACK_PACKAGE_VENDOR "the CHIROVISTA developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${DEBIAN_SUMMARY}")
# The long description alone: the package's first line is the summary.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${DEBIAN_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CHIROVISTA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "${DEBIAN_SECTION}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CHIROVISTA_HOMEPAGE}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The program stripped, its debugging information split off into a -dbgsym
# package (cpack strips it as it splits: stripping first leaves nothing to
# split).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/dbgsym.cmake")
# The libraries' packages are found by dpkg-shlibdeps; the fonts that the
# program opens by name are not libraries: debian/control names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${DEBIAN_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${DEBIAN_RECOMMENDS}")
include(CPack)
