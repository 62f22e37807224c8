// The program that makes the tests' precompiled header (cmake/zarn_test.cmake); it is never run.
int main()
{
    return 0;
}
