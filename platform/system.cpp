#include "platform/system.h"

namespace plat {

Keyboard& keyboard()
{
    static Keyboard k;
    return k;
}

Screen& screen()
{
    static Screen s;
    return s;
}

} // namespace plat
