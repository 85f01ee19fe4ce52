/*
 * Created on a thread's first call and destroyed when that thread ends.
 */
#include "SesionApp.h"

namespace telvar::appdef {

SesionApp& Sesion() {
    thread_local SesionApp estado;
    return estado;
}

}  // namespace telvar::appdef
