# Dependencies run one way. After every target is defined, each rule below
# walks a target's link closure and stops the configuration if it reaches a
# target it must not: the build then fails before anything is compiled.

# Everything `target` links, directly or through other targets of this project.
function(cot_link_closure target out)
    set(seen "")
    set(pending ${target})
    while(pending)
        list(POP_FRONT pending current)
        if(NOT TARGET ${current} OR current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(imported ${current} IMPORTED)
        if(imported)
            continue()
        endif()
        get_target_property(type ${current} TYPE)
        set(links "")
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        foreach(link IN LISTS links)
            # A static library's private links stand as $<LINK_ONLY:name>.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" link "${link}")
            if(TARGET ${link})
                list(APPEND pending ${link})
            endif()
        endforeach()
    endwhile()
    list(REMOVE_ITEM seen ${target})
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuration if any of `targets` reaches any of `forbidden`.
function(cot_forbid_links)
    cmake_parse_arguments(PARSE_ARGV 0 rule "" "WHY" "TARGETS;FORBIDDEN")
    foreach(target IN LISTS rule_TARGETS)
        if(NOT TARGET ${target})
            continue()
        endif()
        cot_link_closure(${target} closure)
        foreach(bad IN LISTS rule_FORBIDDEN)
            if(bad IN_LIST closure)
                message(FATAL_ERROR "${target} must not link ${bad}: ${rule_WHY}")
            endif()
        endforeach()
    endforeach()
endfunction()

function(cot_check_layers)
    set(platform_packages _rtl cot_wire _db _vcl _lum _frm _qr _lib _ger)
    set(client_packages _db _vcl _lum _frm)
    set(module_parts cot_service cot_filter cot_query PKG_COT09900)
    cot_forbid_links(TARGETS appserver cot_appserver_core cot_rdm
                     FORBIDDEN ${client_packages} ${module_parts}
                     WHY "the server speaks the wire only, it loads no client package")
    cot_forbid_links(TARGETS ${platform_packages}
                     FORBIDDEN cot_companydb cot_cht ${module_parts}
                     WHY "the platform knows neither the company database nor the module")
    cot_forbid_links(TARGETS cot_wire
                     FORBIDDEN ${client_packages}
                     WHY "what both sides speak depends on _rtl only")
    cot_forbid_links(TARGETS cot_cht
                     FORBIDDEN ${client_packages} cot_companydb ${module_parts}
                     WHY "the CHT's codes and columns are shared by the module, the server and the database")
    cot_forbid_links(TARGETS cot_service
                     FORBIDDEN cot_filter cot_query
                     WHY "the query call serves both screens and knows neither")
    cot_forbid_links(TARGETS cot_filter
                     FORBIDDEN cot_query
                     WHY "the filter dialog runs the query through the service, not through the screen")
    cot_forbid_links(TARGETS ${module_parts}
                     FORBIDDEN cot_companydb cot_host cot_loader
                     WHY "the module reads the database only through the host's shared data module")
endfunction()

# The targets defined under `dir` and its subfolders, tests, fuzz targets and
# benchmarks aside.
function(cot_product_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        if(sub MATCHES "^${PROJECT_SOURCE_DIR}/(tests|fuzz|bench)(/|$)")
            continue()
        endif()
        cot_product_targets(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The target table of docs/architecture.md (its first section) names every
# product target, and no other.
function(cot_check_architecture_doc)
    set(doc ${PROJECT_SOURCE_DIR}/docs/architecture.md)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${doc})
    file(READ ${doc} text)
    string(FIND "${text}" "\n## " first_section)
    string(SUBSTRING "${text}" ${first_section} -1 text)
    string(REGEX MATCH "\n## [^\n]*\n(([^#]|#[^#])*)" section "${text}")
    string(REGEX MATCHALL "\n\\| `[^\n]*" rows "${CMAKE_MATCH_1}")
    set(documented "")
    foreach(row IN LISTS rows)
        string(REGEX MATCH "^\n\\|[^|]*" first "${row}")
        string(REGEX MATCHALL "`[^`]+`" names "${first}")
        foreach(name IN LISTS names)
            string(REPLACE "`" "" name "${name}")
            list(APPEND documented ${name})
        endforeach()
    endforeach()
    cot_product_targets(${PROJECT_SOURCE_DIR} built)
    foreach(target IN LISTS built)
        if(NOT target IN_LIST documented)
            message(FATAL_ERROR "${doc} does not describe the target ${target}")
        endif()
    endforeach()
    foreach(name IN LISTS documented)
        if(NOT name IN_LIST built)
            message(FATAL_ERROR "${doc} describes ${name}, which the build does not define")
        endif()
    endforeach()
endfunction()
