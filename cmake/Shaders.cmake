# Shaders: HLSL sources compiled at build time to shader model 5.0 bytecode and embedded as byte arrays.
#
# The compiler is our host tool Tools/ShaderCompiler (mzshaderc): glslangValidator + spirv-opt from Debian
# turn HLSL into SPIR-V, mzshaderc turns that into a DXBC container and writes a header
#   <build>/generated/shaders/<Name>.h   with   static const unsigned char g_<Name>[] = {...};
# The tool is built with the HOST compiler as an external project before anything includes its output.
#
#   mz_add_shader(<target> <file.hlsl> <vs|ps> [[NAME] <Name>] [OPTIONS <mzshaderc options>...])
#       adds the header to <target> and the generated folder to its include path. The header is rebuilt
#       when the source, anything it #includes or the tool changes; a translation error fails the build
#       (and leaves no header behind), so stale bytes are never embedded.
#
# Conventions applied automatically:
#   Src/System/Shader/**/<Name>_VS.hlsl / <Name>_PS.hlsl   -> MzShader (case of the suffix is free)
#   Tests/System/Shader/Hlsl/<Name>_vs.hlsl / <Name>_ps.hlsl -> Test_System_Shader
# The host unit tests of the tool are registered with ctest as ShaderCompiler_HostTests.

include(ExternalProject)

find_program(MZ_GLSLANG glslangValidator REQUIRED)
find_program(MZ_SPIRV_OPT spirv-opt REQUIRED)
find_program(MZ_HOST_CXX NAMES g++ c++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)

set(MZ_SHADERC_DIR ${CMAKE_BINARY_DIR}/shadercompiler)
set(MZ_SHADERC ${MZ_SHADERC_DIR}/mzshaderc)
set(MZ_SHADERC_TESTS ${MZ_SHADERC_DIR}/mzshaderc_tests)
set(MZ_SHADER_OUT ${CMAKE_BINARY_DIR}/generated/shaders)
file(MAKE_DIRECTORY ${MZ_SHADER_OUT})

# The sub-build runs again when one of the tool's files changes (its own build then decides what to
# recompile), and only then: an unchanged tree builds nothing. Every shader depends on the tool's
# executable and is compiled again when that is relinked.
ExternalProject_Add(mz_shadercompiler
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/Tools/ShaderCompiler
  BINARY_DIR ${MZ_SHADERC_DIR}
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${MZ_HOST_CXX} -DCMAKE_BUILD_TYPE=Release -DMZSC_BUILD_TESTS=ON
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target mzshaderc mzshaderc_tests
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${MZ_SHADERC} ${MZ_SHADERC_TESTS}
  USES_TERMINAL_BUILD ON)
file(GLOB_RECURSE MZ_SHADERC_INPUTS CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/Tools/ShaderCompiler/*.cpp ${CMAKE_SOURCE_DIR}/Tools/ShaderCompiler/*.h
     ${CMAKE_SOURCE_DIR}/Tools/ShaderCompiler/CMakeLists.txt)
ExternalProject_Add_StepDependencies(mz_shadercompiler build ${MZ_SHADERC_INPUTS})

function(mz_add_shader target source stage)
  cmake_parse_arguments(A "" "NAME" "OPTIONS" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    list(GET A_UNPARSED_ARGUMENTS 0 A_NAME)   # mz_add_shader(<target> <file> <stage> <Name>) also works
  endif()
  if(A_NAME)
    set(name ${A_NAME})
  else()
    get_filename_component(name ${source} NAME_WE)
  endif()
  get_filename_component(source ${source} ABSOLUTE)
  get_filename_component(srcdir ${source} DIRECTORY)
  set(header ${MZ_SHADER_OUT}/${name}.h)
  set(depfile ${MZ_SHADER_OUT}/${name}.d)
  add_custom_command(
    OUTPUT ${header}
    COMMAND ${MZ_SHADERC} --stage ${stage} --name ${name} --out ${header} --depfile ${depfile}
            -I ${srcdir} -I ${CMAKE_SOURCE_DIR}/Src/System/Shader
            --glslang ${MZ_GLSLANG} --spirv-opt ${MZ_SPIRV_OPT} ${A_OPTIONS} ${source}
    DEPENDS ${source} ${MZ_SHADERC} mz_shadercompiler
    DEPFILE ${depfile}
    COMMENT "Compiling shader ${name} (${stage}_5_0)"
    VERBATIM)
  target_sources(${target} PRIVATE ${header})
  target_include_directories(${target} PRIVATE ${MZ_SHADER_OUT})
endfunction()

# Every <Name>_VS.hlsl / <Name>_PS.hlsl below a folder goes into the target.
function(mz_add_shaders_in target dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.hlsl)
  foreach(src IN LISTS sources)
    get_filename_component(name ${src} NAME_WE)
    string(TOLOWER "${name}" lname)
    if(lname MATCHES "_vs$")
      mz_add_shader(${target} ${src} vs)
    elseif(lname MATCHES "_ps$")
      mz_add_shader(${target} ${src} ps)
    endif()
  endforeach()
endfunction()

# Called by the top-level CMakeLists once the libraries exist.
function(mz_shader_library_hook)
  if(TARGET MzShader)
    mz_add_shaders_in(MzShader ${CMAKE_SOURCE_DIR}/Src/System/Shader)
  endif()
  # The sprite benchmark, a program run by Tests/System/Shader/SpriteBench/run.sh (not a test).
  set(sbench ${CMAKE_SOURCE_DIR}/Tests/System/Shader/SpriteBench)
  if(TARGET MzShader AND EXISTS ${sbench}/SpriteBench.cpp)
    add_executable(SpriteBench ${sbench}/SpriteBench.cpp)
    target_link_libraries(SpriteBench PRIVATE MzCore MzShader)
    set_target_properties(SpriteBench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/Tests)
    mz_add_shader(SpriteBench ${sbench}/SpriteBenchPassThrough_ps.hlsl ps)
  endif()
endfunction()

# Test targets are made after this file is read: finish the wiring at the end of the top directory.
function(_mz_shader_deferred_setup)
  if(TARGET Test_System_Shader)
    set(hlsl ${CMAKE_SOURCE_DIR}/Tests/System/Shader/Hlsl)
    mz_add_shaders_in(Test_System_Shader ${hlsl})
    # The same programs through glslang's own SSA output, to run the OpPhi translation.
    mz_add_shader(Test_System_Shader ${hlsl}/Lights_ps.hlsl ps NAME LightsPhi_ps OPTIONS --glslang-only)
    mz_add_shader(Test_System_Shader ${hlsl}/Ops_ps.hlsl ps NAME OpsPhi_ps OPTIONS --glslang-only)
    mz_add_shader(Test_System_Shader ${hlsl}/Mixed_ps.hlsl ps NAME MixedPhi_ps OPTIONS --glslang-only)
  endif()
  # The shader benchmark, a program run by Tests/System/Shader/Bench/run.sh (not a test).
  set(bench ${CMAKE_SOURCE_DIR}/Tests/System/Shader/Bench)
  if(TARGET MzShader AND TARGET MzGame AND EXISTS ${bench}/ShaderBench.cpp)
    add_executable(ShaderBench ${bench}/ShaderBench.cpp)
    target_link_libraries(ShaderBench PRIVATE MzCore MzShader MzGame)
    set_target_properties(ShaderBench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/Tests)
    mz_add_shader(ShaderBench ${bench}/BenchPassThrough_ps.hlsl ps)
  endif()
  add_test(NAME ShaderCompiler_HostTests COMMAND ${MZ_SHADERC_TESTS})
  set_tests_properties(ShaderCompiler_HostTests PROPERTIES TIMEOUT 300)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _mz_shader_deferred_setup)
