// Compiles the shared precompiled headers; the object itself is never linked.
