/*
 * Binds the two printer commands to the dispatcher; each lambda forwards its arguments to the
 * printer bridge over the one shared spooler.
 */
#include "print/print_commands.h"

#include "print/printer_bridge.h"

namespace merova {

Status register_print_commands(Dispatcher& dispatcher, Spooler& spooler) {
  return bind_all(dispatcher, {
                                  {"printer_list", [&spooler](const Args&) { return printer_list(spooler); }},
                                  {"printer_print_raw",
                                   [&spooler](const Args& args) {
                                     // An empty name is passed on as it is, and the spooler's open
                                     // refuses it.
                                     const std::string& printer = args.text("printer");
                                     return printer_print_raw(spooler, printer, args.bytes("data"));
                                   }},
                              });
}

}  // namespace merova
