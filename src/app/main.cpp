#include "platform/core/log.h"

int main() {
    zo::Log::Info("Zelta Orvo");
    return 0;
}
