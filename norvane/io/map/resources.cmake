# The interactive map's page, its code and the npm libraries it draws with, compiled into the
# norvane library as Qt resources under :/norvane/map/, so that writing a map needs no node.
# The libraries come from the pinned lock file here, installed by `npm ci` at configure time into
# the build tree (NORVANE_MAP_NPM_DIR), never into the sources; the tests' browser driver and the
# formatter of the map's code come from there too.
set(map_dir "${CMAKE_CURRENT_LIST_DIR}")
set(NORVANE_MAP_NPM_DIR "${CMAKE_CURRENT_BINARY_DIR}/map-npm" CACHE INTERNAL
  "The map's npm folder in the build tree")
set(map_modules "${NORVANE_MAP_NPM_DIR}/node_modules")
set(map_sigma "${map_modules}/sigma/dist/sigma.min.js")
set(map_graphology "${map_modules}/graphology/dist/graphology.umd.min.js")
set(map_installed "${map_modules}/.package-lock.json")
# Copied only when they change, so that a changed lock file is newer than the installed one.
configure_file("${map_dir}/package.json" "${NORVANE_MAP_NPM_DIR}/package.json" COPYONLY)
configure_file("${map_dir}/package-lock.json" "${NORVANE_MAP_NPM_DIR}/package-lock.json" COPYONLY)

if(NOT EXISTS "${map_sigma}" OR NOT EXISTS "${map_graphology}" OR NOT EXISTS "${map_installed}"
   OR "${NORVANE_MAP_NPM_DIR}/package-lock.json" IS_NEWER_THAN "${map_installed}")
  find_program(NPM_EXECUTABLE npm)
  if(NOT NPM_EXECUTABLE)
    message(FATAL_ERROR "The map's npm packages are missing and npm is not installed: "
      "run scripts/setup, or install npm")
  endif()
  message(STATUS "Installing the map's npm packages (npm ci in ${NORVANE_MAP_NPM_DIR})")
  execute_process(COMMAND "${NPM_EXECUTABLE}" ci --no-audit --no-fund
    WORKING_DIRECTORY "${NORVANE_MAP_NPM_DIR}" RESULT_VARIABLE map_npm_status)
  if(NOT map_npm_status EQUAL 0)
    message(FATAL_ERROR "`npm ci` failed in ${NORVANE_MAP_NPM_DIR}")
  endif()
endif()

foreach(package sigma graphology)
  file(READ "${map_modules}/${package}/package.json" map_manifest)
  string(JSON map_version GET "${map_manifest}" version)
  set(map_${package}_version "${package} ${map_version}")
endforeach()

# The map's own code, one job per file, inlined into one script element in this order (each
# file fills the namespace the first one makes; main.js starts the page).
set(map_scripts common.js network.js programs.js colours.js labels.js spotlight.js filters.js
  panel.js camera.js search.js fragment.js export.js summary.js main.js)
list(JOIN map_scripts "\n" map_script_order)
file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/map-scripts.txt" CONTENT "${map_script_order}\n")
set(map_script_files "")
foreach(script ${map_scripts})
  string(APPEND map_script_files
    "    <file alias=\"scripts/${script}\">${map_dir}/${script}</file>\n")
endforeach()

set(map_qrc "${CMAKE_CURRENT_BINARY_DIR}/map.qrc")
file(CONFIGURE OUTPUT "${map_qrc}" @ONLY CONTENT "<RCC>
  <qresource prefix=\"/norvane/map\">
    <file alias=\"map.html\">${map_dir}/map.html</file>
    <file alias=\"map.css\">${map_dir}/map.css</file>
    <file alias=\"scripts.txt\">${CMAKE_CURRENT_BINARY_DIR}/map-scripts.txt</file>
${map_script_files}    <file alias=\"sigma.js\">${map_sigma}</file>
    <file alias=\"graphology.js\">${map_graphology}</file>
  </qresource>
</RCC>
")
