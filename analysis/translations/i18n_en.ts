<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>AnalysisCharts</name>
    <message>
        <source>泳道剖面</source>
        <translation>Lane Profile</translation>
    </message>
    <message>
        <source>标准曲线</source>
        <translation>Standard Curve</translation>
    </message>
    <message>
        <source>没有泳道</source>
        <translation>No lanes</translation>
    </message>
    <message>
        <source>泳道 %1</source>
        <translation>Lane %1</translation>
    </message>
    <message>
        <source>设置分子量标准后显示</source>
        <translation>Shown once the molecular-weight markers are set</translation>
    </message>
    <message>
        <source>分子量（对数）对迁移距离</source>
        <translation>Molecular weight (log) against migration</translation>
    </message>
</context>
<context>
    <name>ContentOption</name>
    <message>
        <source>浓度值</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>在分析结果中显示</source>
        <translation>Show in Results</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>FontOption</name>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>字号</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>文字颜色</source>
        <translation>Text colour</translation>
    </message>
</context>
<context>
    <name>GrayPanel</name>
    <message>
        <source>灰度范围</source>
        <translation>Gray range</translation>
    </message>
    <message>
        <source>低</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>高</source>
        <translation>High</translation>
    </message>
    <message>
        <source>自动</source>
        <translation type="vanished">Auto</translation>
    </message>
    <message>
        <source>自动调整</source>
        <translation>Auto</translation>
    </message>
</context>
<context>
    <name>MolecularQuantityOption</name>
    <message>
        <source>所在泳道</source>
        <translation>Lane No.</translation>
    </message>
    <message>
        <source>分子量标准（每行一个，从上到下）</source>
        <translation>Marker weights (one per line, top band first)</translation>
    </message>
    <message>
        <source>在分析结果中显示</source>
        <translation>Show in Results</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>PageDialogs</name>
    <message>
        <source>打开图片</source>
        <translation>Open image</translation>
    </message>
    <message>
        <source>图片 (*.tif *.tiff *.png *.jpg *.jpeg)</source>
        <translation>Images (*.tif *.tiff *.png *.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>导出结果</source>
        <translation>Export results</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>导出标注图片</source>
        <translation>Export Annotated Image</translation>
    </message>
    <message>
        <source>图片 (*.png *.tif *.jpg)</source>
        <translation>Images (*.png *.tif *.jpg)</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Save image</translation>
    </message>
    <message>
        <source>图片 (*.tif *.png *.jpg)</source>
        <translation>Images (*.tif *.png *.jpg)</translation>
    </message>
</context>
<context>
    <name>PageImage</name>
    <message>
        <source>没有可导出的结果</source>
        <translation>There are no results to export</translation>
    </message>
    <message>
        <source>结果已导出到 %1</source>
        <translation>Results exported to %1</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>Could not write %1</translation>
    </message>
    <message>
        <source>图片已保存到 %1</source>
        <translation>Image saved to %1</translation>
    </message>
    <message>
        <source>无法保存图片 %1</source>
        <translation>Could not save the image %1</translation>
    </message>
    <message>
        <source>已发送到打印机</source>
        <translation>Sent to the printer</translation>
    </message>
    <message>
        <source>打印未完成</source>
        <translation>Printing did not complete</translation>
    </message>
    <message>
        <source>x %1  y %2  灰度 %3</source>
        <translation>x %1  y %2  gray %3</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>自动识别条带</source>
        <translation>Detect bands</translation>
    </message>
    <message>
        <source>删除泳道</source>
        <translation>Delete lanes</translation>
    </message>
    <message>
        <source>扣除背景</source>
        <translation>Subtract background</translation>
    </message>
    <message>
        <source>显示灰度百分比</source>
        <translation>Show gray percentage</translation>
    </message>
    <message>
        <source>分析结果</source>
        <translation type="vanished">Results</translation>
    </message>
    <message>
        <source>导出结果</source>
        <translation>Export results</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Save image</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>打开图片</source>
        <translation type="vanished">Open image</translation>
    </message>
    <message>
        <source>图片 (*.tif *.tiff *.png *.jpg *.jpeg)</source>
        <translation type="vanished">Images (*.tif *.tiff *.png *.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation type="vanished">CSV files (*.csv)</translation>
    </message>
    <message>
        <source>图片 (*.tif *.png *.jpg)</source>
        <translation type="vanished">Images (*.tif *.png *.jpg)</translation>
    </message>
    <message>
        <source>增强检测（弱泳道与弱条带）</source>
        <translation>Enhanced detection</translation>
    </message>
    <message>
        <source>请点击分析结果中的任意一个条带再设置浓度</source>
        <translation>Please click on any band of the analysis results to set the content</translation>
    </message>
    <message>
        <source>标注图片已保存到 %1</source>
        <translation>Annotated image saved to %1</translation>
    </message>
    <message>
        <source>导出标注图片</source>
        <translation>Export Annotated Image</translation>
    </message>
    <message>
        <source>图片 (*.png *.tif *.jpg)</source>
        <translation type="vanished">Images (*.png *.tif *.jpg)</translation>
    </message>
</context>
<context>
    <name>ResultsTable</name>
    <message>
        <source>泳道 %1</source>
        <translation>Lane %1</translation>
    </message>
    <message>
        <source>复制表格</source>
        <translation>Copy table</translation>
    </message>
    <message>
        <source>分子量</source>
        <translation>MW</translation>
    </message>
    <message>
        <source>百分比</source>
        <translation>Percent</translation>
    </message>
    <message>
        <source>浓度</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>信号累积</source>
        <translation>Gray</translation>
    </message>
</context>
<context>
    <name>ToolBarAnnotation</name>
    <message>
        <source>确定删除所有标注吗？</source>
        <translation>Are you sure to delete all the remarks?</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>方框</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>圆</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>箭头</source>
        <translation>Arrow</translation>
    </message>
    <message>
        <source>线条颜色:</source>
        <translation>Line Color:</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>清理</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>删除所有标注</source>
        <translation>Delete all remarks</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>返回常用功能</source>
        <translation>Back to the analysis tools</translation>
    </message>
</context>
<context>
    <name>ToolBarSwitcher</name>
    <message>
        <source>常用功能</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>批注</source>
        <translation>Remark</translation>
    </message>
    <message>
        <source>取消固定</source>
        <translation>Unpin</translation>
    </message>
    <message>
        <source>固定</source>
        <translation>Pin</translation>
    </message>
</context>
<context>
    <name>ToolRow</name>
    <message>
        <source>选择</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>魔术棒</source>
        <translation>Magic stick</translation>
    </message>
    <message>
        <source>添加区域</source>
        <translation>Add area</translation>
    </message>
    <message>
        <source>添加泳道</source>
        <translation>Add lane</translation>
    </message>
    <message>
        <source>添加条带</source>
        <translation>Add band</translation>
    </message>
    <message>
        <source>背景</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation type="vanished">Rectangle</translation>
    </message>
    <message>
        <source>椭圆</source>
        <translation type="vanished">Ellipse</translation>
    </message>
    <message>
        <source>文字</source>
        <translation type="vanished">Text</translation>
    </message>
    <message>
        <source>箭头</source>
        <translation type="vanished">Arrow</translation>
    </message>
    <message>
        <source>删除</source>
        <translation type="vanished">Delete</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>适合窗口</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>分子量</source>
        <translation>Mol. Weight</translation>
    </message>
    <message>
        <source>设置分子量标准</source>
        <translation>Set the molecular-weight markers</translation>
    </message>
    <message>
        <source>浓度</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>按选中的条带设置浓度</source>
        <translation>Set the content of the selected band</translation>
    </message>
    <message>
        <source>删除泳道</source>
        <translation>Delete Lane</translation>
    </message>
    <message>
        <source>删除条带</source>
        <translation>Delete Band</translation>
    </message>
    <message>
        <source>泳道数量:</source>
        <translation>Lane Quantity:</translation>
    </message>
    <message>
        <source>泳道宽度:</source>
        <translation>Lane Width:</translation>
    </message>
    <message>
        <source>还原</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>还原图片（撤销裁剪和旋转）</source>
        <translation>Reset the image (undo crops and rotations)</translation>
    </message>
    <message>
        <source>最近打开的图片</source>
        <translation>Recent images</translation>
    </message>
    <message>
        <source>清理</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>清除所有泳道和条带（可撤销）</source>
        <translation>Clear all lanes and bands (undo brings them back)</translation>
    </message>
    <message>
        <source>反色</source>
        <translation>Invert</translation>
    </message>
    <message>
        <source>反色显示</source>
        <translation>Invert display</translation>
    </message>
    <message>
        <source>条带颜色</source>
        <translation>Band Color</translation>
    </message>
    <message>
        <source>白色</source>
        <translation>White</translation>
    </message>
    <message>
        <source>黑色</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>向左滚动</source>
        <translation>Scroll left</translation>
    </message>
    <message>
        <source>向右滚动</source>
        <translation>Scroll right</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom in</translation>
    </message>
</context>
<context>
    <name>WzCommandLine</name>
    <message>
        <source>用 --help 查看用法</source>
        <translation>Use --help to see the usage</translation>
    </message>
    <message>
        <source>选项 --%1 只能与 --batch 一起使用</source>
        <translation>The option --%1 works only with --batch</translation>
    </message>
    <message>
        <source>没有给出图片</source>
        <translation>No image given</translation>
    </message>
    <message>
        <source>--grayLow 需要一个整数</source>
        <translation>--grayLow needs an integer</translation>
    </message>
    <message>
        <source>--grayHigh 需要一个整数</source>
        <translation>--grayHigh needs an integer</translation>
    </message>
    <message>
        <source>--csv 需要一个文件名</source>
        <translation>--csv needs a file name</translation>
    </message>
    <message>
        <source>--outDir 需要一个文件夹</source>
        <translation>--outDir needs a folder</translation>
    </message>
    <message>
        <source>--csv 与 --outDir 不能同时使用</source>
        <translation>--csv and --outDir cannot be used together</translation>
    </message>
    <message>
        <source>多张图片需要 --outDir</source>
        <translation>Several images need --outDir</translation>
    </message>
    <message>
        <source>两张图片会写入同一个文件: %1.csv</source>
        <translation>Two images would write the same file: %1.csv</translation>
    </message>
    <message>
        <source>--area 需要 X,Y,W,H (宽和高大于0)</source>
        <translation>--area needs X,Y,W,H (width and height above 0)</translation>
    </message>
    <message>
        <source>--bands 只能是 dark 或 bright</source>
        <translation>--bands must be dark or bright</translation>
    </message>
    <message>
        <source>--background 与 --backgroundRect 不能同时使用</source>
        <translation>--background and --backgroundRect cannot be used together</translation>
    </message>
    <message>
        <source>--background 需要 0 到 65535 的整数</source>
        <translation>--background needs an integer from 0 to 65535</translation>
    </message>
    <message>
        <source>--backgroundRect 需要 X,Y,W,H (宽和高大于0)</source>
        <translation>--backgroundRect needs X,Y,W,H (width and height above 0)</translation>
    </message>
    <message>
        <source>--marker 需要 泳道:分子量1,分子量2,... (泳道从1开始)</source>
        <translation>--marker needs lane:weight1,weight2,... (lanes count from 1)</translation>
    </message>
    <message>
        <source>--marker 的分子量必须是正数: %1</source>
        <translation>Molecular weights of --marker must be positive numbers: %1</translation>
    </message>
    <message>
        <source>--marker 至少需要三个分子量</source>
        <translation>--marker needs at least three molecular weights</translation>
    </message>
    <message>
        <source>--report 需要一个文件名</source>
        <translation>--report needs a file name</translation>
    </message>
    <message>
        <source>--method 只能是 enhanced 或 specified</source>
        <translation>--method must be enhanced or specified</translation>
    </message>
    <message>
        <source>用法:
  NivoAnalysis [图片] [--imageInvert] [--grayLow=N] [--grayHigh=N] [--serverPort=名称]
  NivoAnalysis --batch [选项] 图片...

窗口:
  --imageInvert          反色显示图片
  -l, --grayLow=N        灰度窗口下限
  -h, --grayHigh=N       灰度窗口上限
  -p, --serverPort=名称  打开后通知的采集程序

批量分析 (不显示窗口):
  --csv=文件             一张图片的结果 (- 为标准输出, 默认)
  --outDir=文件夹        每张图片一个 &lt;名称&gt;.csv
  --area=X,Y,W,H         分析区域, 图片像素 (默认整张图片)
  --bands=dark|bright    条带比背景暗或亮 (默认: 有 --imageInvert 时 bright, 否则 dark)
  --background=N         扣除固定背景值
  --backgroundRect=X,Y,W,H  扣除此区域的平均灰度
  --marker=泳道:W1,W2,...  由标准泳道计算分子量 (泳道从1开始, 至少三个)
  --method=enhanced|specified  泳道与条带的检测方法 (默认 specified)
  --report=文件.json     写入版本, 图片的 SHA-256, 参数, 检测方法, 泳道与条带及结果
  --version              显示版本
  --help                 显示本帮助
  --                     选项结束, 后面的参数都是图片

退出码: 0 完成, 1 用法错误, 2 图片无法打开, 3 结果无法写入, 4 没有找到泳道
</source>
        <translation>Usage:
  NivoAnalysis [image] [--imageInvert] [--grayLow=N] [--grayHigh=N] [--serverPort=name]
  NivoAnalysis --batch [options] image...

Window:
  --imageInvert          show the image inverted
  -l, --grayLow=N        lower edge of the gray window
  -h, --grayHigh=N       upper edge of the gray window
  -p, --serverPort=name  capture program to tell once the image is open

Batch analysis (no window):
  --csv=file             results of one image (- for standard output, the default)
  --outDir=folder        one &lt;name&gt;.csv per image
  --area=X,Y,W,H         analysis area in image pixels (default: the whole image)
  --bands=dark|bright    bands darker or brighter than the background (default: bright with --imageInvert, else dark)
  --background=N         subtract a fixed background value
  --backgroundRect=X,Y,W,H  subtract the mean gray of this rectangle
  --marker=lane:W1,W2,...  molecular weights from a ladder lane (lanes count from 1, at least three weights)
  --method=enhanced|specified  lane and band detection method (default specified)
  --report=file.json     write version, the image&apos;s SHA-256, parameters, detection method, lanes, bands and results
  --version              show the version
  --help                 show this help
  --                     end of options: every further argument is an image

Exit codes: 0 done, 1 usage error, 2 image not opened, 3 results not written, 4 no lane found
</translation>
    </message>
</context>
<context>
    <name>WzDatabaseService</name>
    <message>
        <source>图像目录正被其他程序使用，请稍后再试。</source>
        <translation>The image catalogue is in use by another program. Please try again shortly.</translation>
    </message>
    <message>
        <source>图像目录读写失败：%1</source>
        <translation>The image catalogue could not be read or written: %1</translation>
    </message>
    <message>
        <source>图像目录不可用。</source>
        <translation>The image catalogue is not available.</translation>
    </message>
    <message>
        <source>图像目录文件已损坏，已保留为 %1，并新建了一个空的图像目录。</source>
        <translation>The image catalogue file was damaged. It was kept as %1 and a new, empty catalogue was started.</translation>
    </message>
</context>
<context>
    <name>WzImagePrinter</name>
    <message>
        <source>放大到最宽</source>
        <translation>Fit width</translation>
    </message>
    <message>
        <source>整页可见</source>
        <translation>Fit page</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>竖向</source>
        <translation>Portrait</translation>
    </message>
    <message>
        <source>横向</source>
        <translation>Landscape</translation>
    </message>
    <message>
        <source>第一页</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>最后一页</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>每屏显示一页</source>
        <translation>Show single page</translation>
    </message>
    <message>
        <source>每屏显示两页</source>
        <translation>Show facing pages</translation>
    </message>
    <message>
        <source>每屏显示四页</source>
        <translation>Show overview of all pages</translation>
    </message>
    <message>
        <source>页面设置</source>
        <translation>Page setup</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>打印预览</source>
        <translation>Print Preview</translation>
    </message>
</context>
<context>
    <name>WzImageView</name>
    <message>
        <source>检测条带</source>
        <translation>Detect bands</translation>
    </message>
    <message>
        <source>删除泳道</source>
        <translation>Delete lanes</translation>
    </message>
    <message>
        <source>删除条带</source>
        <translation>Delete bands</translation>
    </message>
    <message>
        <source>清除分析区域</source>
        <translation>Clear analysis areas</translation>
    </message>
    <message>
        <source>双击此处输入文字</source>
        <translation>Double-click here to enter text</translation>
    </message>
    <message>
        <source>删除标注</source>
        <translation>Delete annotation</translation>
    </message>
    <message>
        <source>编辑文字</source>
        <translation>Edit text</translation>
    </message>
    <message>
        <source>标注颜色</source>
        <translation>Annotation colour</translation>
    </message>
    <message>
        <source>标注字体</source>
        <translation>Annotation font</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>移动边缘</source>
        <translation>Move edge</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>WzRadioButton</name>
    <message>
        <source>RadioButton</source>
        <translation>RadioButton</translation>
    </message>
</context>
<context>
    <name>WzSwitch</name>
    <message>
        <source>ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>OFF</translation>
    </message>
</context>
<context>
    <name>WzUtils</name>
    <message>
        <source>分</source>
        <translation>Min.</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>Sec.</translation>
    </message>
    <message>
        <source>毫秒</source>
        <translation>Millisec.</translation>
    </message>
    <message>
        <source>min</source>
        <translation>min</translation>
    </message>
    <message>
        <source>sec</source>
        <translation>sec</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>采集程序</source>
        <translation type="vanished">Capture</translation>
    </message>
    <message>
        <source>分析程序</source>
        <translation type="vanished">Analysis</translation>
    </message>
    <message>
        <source>无法打开 %1</source>
        <translation>Could not open %1</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
</context>
</TS>
