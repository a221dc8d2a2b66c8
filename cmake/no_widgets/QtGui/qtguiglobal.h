// Stands first on the include paths of lr_platform and lr_framework_runtime, so that a header of QtGui
// reached there by its module path (<QtGui/...>), which the module's own include folder would not catch,
// stops the build.
#error "the runtime libraries show nothing: QtGui belongs in lr_platform_widgets or lr_framework"
