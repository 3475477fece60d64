// The settings file of the worked click example, shared by the tests that
// switch it from the window, the handlers and the terminal: the Detail group
// before and after the player picks "low", and with no current choice.
#pragma once

#include <string>

inline const std::string HEADER = "<!--\n"
                                  "#groups Resolution Detail\n"
                                  "#cat Resolution 640x480 800x600\n"
                                  "#cat Detail low high\n"
                                  "#set Resolution 800x600\n";
inline const std::string HEADER_END = "#desc 640x480 Small window\n"
                                      "#endheader\n"
                                      "-->\n"
                                      "<config>\n";
inline const std::string DETAIL_HIGH = HEADER + "#set Detail high\n" + HEADER_END
                                       + "<!-- #low\n<detail level='1'/>\n#end -->\n"
                                         "<!-- #high -->\n<detail level='3'/>\n<!-- #end -->\n"
                                         "</config>\n";
inline const std::string DETAIL_LOW = HEADER + "#set Detail low\n" + HEADER_END
                                      + "<!-- #low -->\n<detail level='1'/>\n<!-- #end -->\n"
                                        "<!-- #high\n<detail level='3'/>\n#end -->\n"
                                        "</config>\n";
inline const std::string DETAIL_NONE = HEADER + "#set Detail none\n" + HEADER_END
                                       + "<!-- #low\n<detail level='1'/>\n#end -->\n"
                                         "<!-- #high\n<detail level='3'/>\n#end -->\n"
                                         "</config>\n";
