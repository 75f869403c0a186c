// Preloaded into the terminal by the soft keyboard's road test: rand() always answers 0, so that
// the keyboard's shuffle gives one known order (each block turned right by one place).
extern "C" int rand(void) { return 0; }
extern "C" void srand(unsigned) {}
