// Stands first on the include path of lr_framework_runtime, so that a header of QtWidgets reached there by
// its module path (<QtWidgets/...>), which the module's own include folder would not catch, stops the build.
#error "lr_framework_runtime shows nothing: QtWidgets belongs in lr_framework"
