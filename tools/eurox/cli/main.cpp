#include "cli/eurox_main.hpp"

int main(int argc, char** argv) {
  return eurox::eurox_main(argc, argv);
}
