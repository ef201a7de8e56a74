# merova_asset_table(<target> <dist-dir> <function>): a static library holding
# every file of <dist-dir>, Brotli-compressed, behind `const AssetTable& <function>()`.
function(merova_asset_table target dist fn)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${dist}/*")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  add_custom_command(
    OUTPUT "${out}/${fn}_index.cc" "${out}/${fn}_blob.S" "${out}/${fn}.bin"
    COMMAND gen_assets "${dist}" "${out}" "${fn}"
    DEPENDS gen_assets ${files}
    COMMENT "Packing ${dist} into ${target}"
    VERBATIM)
  set_source_files_properties("${out}/${fn}_blob.S" PROPERTIES OBJECT_DEPENDS "${out}/${fn}.bin")
  add_library(${target} STATIC "${out}/${fn}_index.cc" "${out}/${fn}_blob.S")
  target_link_libraries(${target} PUBLIC merova_core)
endfunction()
