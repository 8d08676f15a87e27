// A library that loads fine but registers no plug-in.
extern "C" int noPluginHere() { return 0; }
