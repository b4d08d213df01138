# The fuzz targets: <name>_fuzz.cpp in this folder, fed from corpus/<name>/, each with the library
# that holds the reader it drives (and brings everything else it needs). fuzz/CMakeLists.txt builds
# them for libFuzzer; tests/fuzz replays their corpora in the normal build.
set(zo_fuzz_targets
  progress_json:zo_progress
  progress_bytes:zo_progress
  settings_json:zo_progress
  json_reader:zo_progress
  scenario:zo_input
  sprite_shape:zo_render
  scene_data:zo_core
  layer_matrix:zo_physics
  service_ids:zo_services_game
  key_bindings:zo_input
  best_score:zo_progress
  services_faults:zo_services_local
  ads_faults:zo_ads
  services_catalogue:zo_services_local
  services_store_rows:zo_services_local
  options:zo_app_options
)

# zo_fuzz_target_parts(<entry> <name var> <library var>): splits one "name:library" entry.
macro(zo_fuzz_target_parts entry name_var lib_var)
  string(REPLACE ":" ";" _zo_fuzz_parts ${entry})
  list(GET _zo_fuzz_parts 0 ${name_var})
  list(GET _zo_fuzz_parts 1 ${lib_var})
endmacro()
