-- Starter company: one company, branch, cost centre, workstation (also the warehouse)
-- and cash register, a second warehouse for transfers; months and period of the fiscal
-- year; general parameters.
-- The loader sets @AnoFiscal (four-digit fiscal year) before this file runs.

INSERT INTO modulosprog (IdMod, NombreModulo) VALUES
  (0, 'GENERAL'), (1, 'INVENTARIOS'), (2, 'COMPRAS'), (3, 'VENTAS'), (4, 'CARTERA'),
  (5, 'CONTABILIDAD'), (6, 'TESORERIA'), (7, 'CONTENEDORES'), (12, 'CONFIGURACION');

INSERT INTO empresas (Empresa, Nit, NombreEmpresa, NombreEstablecimiento, RepresentanteLegal,
                      Direccion, Ciudad, Pais, Telefono1, Email, REGIMEN, MesIni)
VALUES ('01', '900000001-1', 'EMPRESA DE DEMOSTRACION S.A.S.', 'ALMACEN PRINCIPAL',
        'REPRESENTANTE LEGAL', 'CALLE 1 # 1-01', 'BOGOTA D.C.', 'Colombia', '6010000000',
        'contacto@empresa.example', 'COMUN', CONCAT(RIGHT(@AnoFiscal, 2), '00'));

INSERT INTO sucursales (IdSucursal, Nombre, Prefijo, Formato, Direccion, Telefonos, Empresa)
VALUES (1, 'Sucursal Principal', '', '0000000', 'CALLE 1 # 1-01', '6010000000', '01');

INSERT INTO centroscostos (IdCenCos, Nombre, Sucursal) VALUES (10, 'General', 1);

INSERT INTO puestos (IdPuesto, Nombre, Sucursal, CentroCostos, Empresa, Direccion, CuentaCajaPref, IP_Nodo)
VALUES (1, 'Puesto Principal', 1, 10, '01', 'CALLE 1 # 1-01', '110505', 'LOCAL');

-- A second warehouse on the same server, where exit transfers send goods: its name is the code
-- of its third party of type 4 (54_starter_catalogue.sql), which a transfer names as Destino.
INSERT INTO puestos (IdPuesto, Nombre, Sucursal, CentroCostos, Empresa, Direccion, CuentaCajaPref, IP_Nodo)
VALUES (5, 'BODEGA CENTRAL', 1, 10, '01', 'CALLE 2 # 2-02', '110505', 'LOCAL');

INSERT INTO cajas (IdCaja, Nombre, Puesto) VALUES (1, 'Caja Principal', 1);

INSERT INTO `def_meses` (CodMes, NombreMes, AbrevMes)
VALUES('00', 'INICIO', 'INI'),
      ('01', 'Enero', 'Ene'), ('02', 'Febrero', 'Feb'), ('03', 'Marzo', 'Mar'), ('04', 'Abril', 'Abr'),
      ('05', 'Mayo', 'May'), ('06', 'Junio', 'Jun'), ('07', 'Julio', 'Jul'), ('08', 'Agosto', 'Ago'),
      ('09', 'Septiembre', 'Sep'), ('10', 'Octubre', 'Oct'), ('11', 'Noviembre', 'Nov'), ('12', 'Diciembre', 'Dic'),
      ('13', 'CIERRE', 'CIE');

INSERT INTO meses (IdMes, CodMes, Mes, Estado)
SELECT CONCAT(RIGHT(@AnoFiscal, 2), dm.CodMes), dm.CodMes, dm.NombreMes, 'A' FROM def_meses dm;

INSERT INTO periodos (IdPeriodo, FechaInicial, FechaFinal, Estado)
VALUES (CAST(@AnoFiscal AS CHAR), MAKEDATE(@AnoFiscal, 1), DATE_SUB(MAKEDATE(@AnoFiscal + 1, 1), INTERVAL 1 DAY), 'A');

INSERT INTO parametros (Variable, Modulo, Valor, Tipo) VALUES
  ('MesInicial', 0, CONCAT(RIGHT(@AnoFiscal, 2), '00'), 'Texto'),
  ('FechaProg', 0, NULL, 'Texto'),
  ('PREFIJO', 0, '', 'Texto'),
  ('GENERAR', 0, 'LOCAL', 'Texto'),
  ('TIPOSERVIDOR', 0, 'MASTER', 'Texto'),
  ('IPMASTER', 0, '', 'Texto'),
  ('BD_ORIGEN', 0, '', 'Texto'),
  ('TIPOEMPRESA', 1, 'COMERCIAL', 'Texto'),
  ('DISTINGUIR_NAL_IMP', 1, '-1', 'Logico'),
  ('LANZARPRECIOMINIMO', 1, '0', 'Logico'),
  ('TDTQ', 2, 'OS', 'Texto'),
  ('METODO_CONTAB', 2, 'INTERFACE', 'Texto'),
  ('INTERFACE', 5, 'AUTO', 'Texto'),
  ('CALCULAR_UTILIDAD_SOBRE', 3, 'VENTA', 'Texto'),
  ('SolicitarVendedor', 3, '0', 'Logico'),
  ('REQUERIR_AP_CT', 3, '0', 'Logico'),
  ('AutoServicio', 3, '0', 'Logico'),
  ('MaxDesNal', 3, '0', 'Numero'),
  ('MaxDesImp', 3, '0', 'Numero'),
  ('ListaPred', 3, '1', 'Numero'),
  ('generarclave', 3, '', 'Texto');

INSERT INTO configuracion (Opcion, Descripcion, datos) VALUES
('03VENTAS', 'Ventas de mostrador: clave de precio y lista predeterminada', CONCAT_WS('\r\n',
  '[CONFIG]', 'DEFCMP = Valor¬Descripcion',
  'FormulaCF = ClaveCif(PrecioVenta01, PrecioVenta02, PrecioVenta03, 0, 0, 0)¬Expresion de la clave de precio',
  'ListaPred = 1¬Lista de precios predeterminada (1 a 5)', '[FINSECCION]')),
('OPCIONES_SINCRO', 'Servidores de donde se importan datos', CONCAT_WS('\r\n',
  '[OPCIONES_SINCRO]', 'BaseDatos = ', 'IP_LAN = ', 'IP_WAN = ', 'IP_VPN = ', 'Sucursal = ', 'PUESTO = ', '[FINSECCION]',
  '# BaseDatos: base de datos origen; {AAAA} es el periodo de trabajo')),
('CodProd', 'Metodo de Codificacion para Articulos', CONCAT_WS('\r\n',
  '[GENERAL]', 'ForGenCodigo = PERSONALIZADO', 'LargoCons = 3', 'LargoCodigo = 6', '[FINSECCION]',
  '[Grupo1]', 'Origen = Descripcion', 'IdxCampo = 5', 'Largo = 3', '[FINSECCION]',
  '[Grupo2]', 'Origen = Campo', 'IdxCampo = 1', 'Largo = 3', '[FINSECCION]',
  '[Grupo3]', 'Origen = Consecutivo', 'Largo = 3', '[FINSECCION]',
  '# Origen: Descripcion (letras de la descripcion), Campo (valor de un campo), Consecutivo (numero siguiente)'));
