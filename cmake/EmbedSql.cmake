# Embeds sql/*.sql into the core library so the installed program can create
# a database without the source tree.
file(GLOB POS_SQL_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sql/*.sql)
set(POS_EMBEDDED_SQL ${CMAKE_BINARY_DIR}/generated/embedded_sql.cpp)
set(_body "// Generated from sql/*.sql; do not edit.\n#include \"core/db/embedded_sql.h\"\nnamespace pos {\nconst std::map<std::string, std::string>& embedded_sql() {\n  static const std::map<std::string, std::string> files = {\n")
foreach(f ${POS_SQL_FILES})
  get_filename_component(n ${f} NAME)
  file(READ ${f} content)
  string(APPEND _body "    {\"${n}\", R\"__SQL__(${content})__SQL__\"},\n")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${f})
endforeach()
string(APPEND _body "  };\n  return files;\n}\n}  // namespace pos\n")
file(WRITE ${POS_EMBEDDED_SQL}.tmp "${_body}")
configure_file(${POS_EMBEDDED_SQL}.tmp ${POS_EMBEDDED_SQL} COPYONLY)
