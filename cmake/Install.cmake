# Installation of the zelbibtex library as a CMake package: headers, archive, and a config that
# brings the ANTLR 2 runtime archive the reader is built on. The host and the plug-in install
# themselves.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZB_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/zelbibtex")

# The public headers only: the reader's internals (parse context, scanner, parser, input window,
# name words) stay in the tree.
set(zelbibtex_public_headers author.h base.h entry.h fieldstorage.h file.h nodepool.h readabletext.h
  value.h valuepart.h)
list(TRANSFORM zelbibtex_public_headers PREPEND "${PROJECT_SOURCE_DIR}/ImportBibTeX/zelbibtex/")
install(FILES ${zelbibtex_public_headers} DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/zelbibtex")
install(TARGETS zelbibtex machine EXPORT zelbibtexTargets ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}")
install(EXPORT zelbibtexTargets NAMESPACE zelbibtex:: DESTINATION "${ZB_PACKAGE_DIR}")

configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/zelbibtexConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/zelbibtexConfig.cmake" INSTALL_DESTINATION "${ZB_PACKAGE_DIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/zelbibtexConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/zelbibtexConfig.cmake"
  "${PROJECT_BINARY_DIR}/zelbibtexConfigVersion.cmake" DESTINATION "${ZB_PACKAGE_DIR}")
