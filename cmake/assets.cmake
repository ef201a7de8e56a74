# merova_asset_table(<target> <dist-dir> <function>): a static library holding
# every file of <dist-dir>, Brotli-compressed, behind `const AssetTable& <function>()`.
function(merova_asset_table target dist fn)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${dist}/*")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  # A cross build packs with a copy built for the build machine.
  if(CMAKE_CROSSCOMPILING)
    set(packer "${MEROVA_GEN_ASSETS}")
  else()
    set(packer gen_assets)
  endif()
  add_custom_command(
    OUTPUT "${out}/${fn}_index.cc" "${out}/${fn}_blob.S" "${out}/${fn}.bin"
    COMMAND ${packer} "${dist}" "${out}" "${fn}"
    DEPENDS ${packer} ${files}
    COMMENT "Packing ${dist} into ${target}"
    VERBATIM)
  set_source_files_properties("${out}/${fn}_blob.S" PROPERTIES OBJECT_DEPENDS "${out}/${fn}.bin")
  add_library(${target} STATIC "${out}/${fn}_index.cc" "${out}/${fn}_blob.S")
  target_link_libraries(${target} PUBLIC merova_core)
  if(CMAKE_CROSSCOMPILING)
    add_dependencies(${target} gen_assets_host)
  endif()
endfunction()
