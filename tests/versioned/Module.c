/* A module that holds nothing but its version resource. */
int kivoVersionedModule(void) {
    return 1;
}
