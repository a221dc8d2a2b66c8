// Stands first on the include path of lr_framework_runtime, so that a header of QtGui reached there by
// its module path (<QtGui/...>), which the module's own include folder would not catch, stops the build.
#error "lr_framework_runtime shows nothing: QtGui belongs in lr_framework"
