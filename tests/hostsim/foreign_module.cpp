// A shared object that is no module: it exports neither mcn_main nor tkvercn1.
extern "C" __attribute__((visibility("default"))) int foreign_entry() {
  return 1;
}
