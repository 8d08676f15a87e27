# The interactive map's page, its code and the npm libraries it draws with, compiled into the
# norvane library as Qt resources under :/norvane/map/, so that writing a map needs no node.
# The libraries come from node_modules, which `npm ci` fills from the pinned lock file here.
set(map_dir "${CMAKE_CURRENT_LIST_DIR}")
set(map_sigma "${map_dir}/node_modules/sigma/dist/sigma.min.js")
set(map_graphology "${map_dir}/node_modules/graphology/dist/graphology.umd.min.js")
set(map_installed "${map_dir}/node_modules/.package-lock.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${map_dir}/package.json" "${map_dir}/package-lock.json")

if(NOT EXISTS "${map_sigma}" OR NOT EXISTS "${map_graphology}" OR NOT EXISTS "${map_installed}"
   OR "${map_dir}/package-lock.json" IS_NEWER_THAN "${map_installed}")
  find_program(NPM_EXECUTABLE npm)
  if(NOT NPM_EXECUTABLE)
    message(FATAL_ERROR "The map's npm packages are missing and npm is not installed: "
      "run scripts/setup, or install npm and run `npm ci` in ${map_dir}")
  endif()
  message(STATUS "Installing the map's npm packages (npm ci in ${map_dir})")
  execute_process(COMMAND "${NPM_EXECUTABLE}" ci --no-audit --no-fund
    WORKING_DIRECTORY "${map_dir}" RESULT_VARIABLE map_npm_status)
  if(NOT map_npm_status EQUAL 0)
    message(FATAL_ERROR "`npm ci` failed in ${map_dir}")
  endif()
endif()

foreach(package sigma graphology)
  file(READ "${map_dir}/node_modules/${package}/package.json" map_manifest)
  string(JSON map_version GET "${map_manifest}" version)
  set(map_${package}_version "${package} ${map_version}")
endforeach()

set(map_qrc "${CMAKE_CURRENT_BINARY_DIR}/map.qrc")
file(CONFIGURE OUTPUT "${map_qrc}" @ONLY CONTENT "<RCC>
  <qresource prefix=\"/norvane/map\">
    <file alias=\"map.html\">${map_dir}/map.html</file>
    <file alias=\"map.css\">${map_dir}/map.css</file>
    <file alias=\"map.js\">${map_dir}/map.js</file>
    <file alias=\"sigma.js\">${map_sigma}</file>
    <file alias=\"graphology.js\">${map_graphology}</file>
  </qresource>
</RCC>
")
